#pragma once

#include "Features/Notes/Note.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

// How the notes that another program wrote into "notes.json" (a sync tool bringing another
// machine's notes, a script) meet the list, note by note, by id, against the file as Brimwell last
// read or wrote it. Nothing is dropped on either side:
// - a note only the file holds was added there, and joins the list, unless the list emptied it
//   from the recycle bin (in this session or an earlier one), or had it and removed it;
// - a version of a note that Brimwell itself had in this session is an older copy coming back
//   (a sync tool restoring an earlier file): the list's stays;
// - a note the file changed and the list did not since takes the file's version, unless that
//   carries an earlier date of last edit than the list's: then the list's, the later change, stays
//   in place and the file's text becomes a note of its own;
// - a note both changed keeps the later change (by its date of last edit; the list's on a tie) in
//   place, and the other text becomes a note of its own;
// - a note the file lacks stays: a file replaced by an older copy must not take notes with it, and
//   deleting is the recycle bin's.
namespace NotesMerge {

struct Change {
    enum class Kind {
        Add,     // theirs joins the list as it is
        AddCopy, // theirs joins the list as a note of its own, under a new id
        Replace, // theirs takes the place of ours, at index
    };
    Kind kind = Kind::Add;
    qsizetype index = -1; // Replace: where ours is in the list merged with
    Note ours;            // Replace: the version merged with
    Note theirs;
    bool keepOursToo = false; // Replace: ours was changed too, and stays as a note of its own
};

struct Result {
    QList<Change> changes;
    int added = 0;     // notes only the file held
    int changed = 0;   // notes only the file changed
    int conflicts = 0; // notes both changed, with other texts
    int keptHere = 0;  // notes the file lacked, or held in an older version, which stay as they are
};

// What the list changed since the file was last written: the notes it edited or removed, as they
// were there, and the ids of those it made; a note the list did not change since is in neither.
// And every earlier version of the notes the list changed in this session.
struct Base {
    QHash<QUuid, Note> before;
    QSet<QUuid> created;
    QHash<QUuid, QList<Note>> seen;
    // Notes emptied from the recycle bin in earlier sessions.
    QSet<QUuid> purged;

    bool changed(const QUuid& id) const { return before.contains(id) || created.contains(id); }
    // The note is about to change (or go) from this version: a change since the file was written.
    void remember(const Note& version);
    void rememberNew(const QUuid& id);
    // The file now holds the list: nothing has changed since.
    void written() {
        before.clear();
        created.clear();
    }
};

Result merge(const QList<Note>& ours, const Base& base, const QList<Note>& theirs);

// A note of its own holding another version's text: a new id, the rest kept.
Note copyOf(const Note& note);

// What applying a merge changed in a list: the notes replaced or appended, by index, the replaced
// ones as they were, and the ids of the new ones.
struct Applied {
    std::vector<qsizetype> indices;
    QList<Note> before;
    QList<QUuid> created;
    int conflicts = 0; // notes changed here since the merge was worked out
};
// Applies a merge to the list it was worked out with, or to that list changed since: a note
// changed here meanwhile keeps that change, the later one, and the file's text becomes a note of
// its own; a note removed meanwhile stays removed.
Applied apply(QList<Note>* notes, const Result& merged);

} // namespace NotesMerge
