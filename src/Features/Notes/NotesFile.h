#pragma once

#include "Features/Notes/Note.h"
#include "Features/Notes/NotesWriter.h"
#include "Platform/JsonFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>

class Clock;

// "notes.json" and its mirror: where the note list is read from and written to, and what is kept
// aside when. The file's bytes are NotesFormat's. The file sits in the notes folder; every write
// also refreshes the mirror copy in Documents, which is the way back to the notes when the file
// cannot be read or written:
// - A load also reads the other copy (the mirror; or, while the mirror stands in for the file,
//   the notes folder's file, which can still be readable). When it holds the same bytes, nothing
//   more happens.
// - A file that gives no notes (missing, unreadable, not a notes list) starts from the copy's.
// - A copy written after the file (newer: the file could not be written since) gives the notes
//   only it holds, and its own versions of the notes edited since; so does any copy when the file
//   was read only in part. Notes only the file holds stay.
// - An older copy holding notes the file lacks was left behind by the file's later writes (notes
//   emptied from the recycle bin since, or written over by another copy of the file): it is kept
//   aside as "notes.json.kept-<date>" before the first write, and its notes are not taken.
// - The fallback copy (in Brimwell's data folder) exists only when neither the file nor the mirror
//   could be written since: it gives the notes only it holds and its own versions of the notes
//   edited since, whatever the other two hold.
// - A note emptied from the recycle bin (setPurged()) is taken from none of them: a file that could
//   not be written since still holds it.
// What a load takes from the mirror or the fallback is written to the file at once (tookBack()).
class NotesFile {
public:
    enum class LoadResult { Missing, Loaded, Unusable };

    // The largest "notes.json" read: a hundred times a large real list (100,000 notes of a
    // paragraph each are about 30 MB), and small enough that the reading, which needs a few times
    // the file's size, fits a desktop's memory.
    static constexpr qint64 maximumSize = qint64(512) << 20;

    // fallbackPath: where the notes go when neither the file nor the mirror can be written (empty:
    // nowhere).
    NotesFile(QString folderPath, QString mirrorPath, QString fallbackPath = {});

    static QString fileName() { return QStringLiteral("notes.json"); }
    QString filePath() const { return m_file.path(); }
    QString mirrorPath() const { return m_mirrorPath; }
    void setFolder(const QString& folderPath);

    // Reads the file and the other copy, as above. Every note that decodes is loaded; a file that
    // did not decode whole in the current form (unreadable, undecodable, some notes left out or
    // read in the older form) is kept aside, with the date in its name, before the next write, and
    // the user is told, also of notes taken from the copy.
    LoadResult load(QList<Note>* notes);
    // Whether the last load took notes from the mirror or the fallback that the file lacks: the
    // list is to be written at once, so that the file holds them (and the copy they came from may
    // go away, a drive unmounted).
    bool tookBack() const { return m_tookBack; }
    // The notes emptied from the recycle bin so far, which no load or merge brings back. Before
    // load(), on its thread.
    void setPurged(QSet<QUuid> ids);
    // Writes the notes atomically to the notes file and then to the mirror, on the writer's thread.
    // A failure is logged there; the mirror is written also when the notes file could not be, so
    // that it holds every saved note (the next load takes them back from it). The first write
    // after a load that kept the original aside runs at once, so nothing replaces that file before
    // it is kept. Before the first write after a load, an older mirror holding notes the list
    // lacks is kept aside as "notes.json.kept-<date>".
    // change says which notes changed since the last write (the writer then takes those alone).
    // Returns the write's number (see NotesWriter): a failed write is tried again until the list is
    // on disk, and the handler set with setWrittenHandler() is told.
    quint64 write(const QList<Note>& notes, const Clock& clock,
                  const NoteListChange& requested = NoteListChange::wholeList());
    void setWrittenHandler(NotesWriter::Written written) { m_writer->setWrittenHandler(std::move(written)); }
    // Another program wrote the notes file: see NotesWriter. Its merge is taken into the list by
    // the handler, which then names the version it merged with acceptVersion() before the write
    // that follows.
    void setOutsideChangeHandler(NotesWriter::OutsideChanged handler) {
        m_writer->setOutsideChangeHandler(std::move(handler));
    }
    void acceptVersion(const QString& path, const FileIdentity& version);
    // Looks whether another program wrote the notes file (see NotesWriter::check()).
    void checkForOutsideChange();
    // A notes folder that cannot be written, or is not there (on a drive that is not mounted): the
    // mirror is read and written as the notes file (and so never kept aside for holding notes that
    // the folder lacks), and the folder's file is only read, as the other copy. Before load().
    void useMirrorAsFile();
    // Blocks until every write asked for so far is on disk.
    void waitUntilWritten();
    std::shared_ptr<NotesWriter> writer() const { return m_writer; }

private:
    LoadResult loadFile(QList<Note>* notes);
    // The other copy's part in a load that gave result.
    void takeBackFromOtherCopy(LoadResult* result, QList<Note>* notes);
    // The fallback's part: it is newer than both files.
    void takeBackFromFallback(LoadResult* result, QList<Note>* notes);
    static void keepMirrorAsideIfItHoldsMore(const QString& mirrorPath, const QList<Note>& loadedNotes,
                                             const QDateTime& now);

    JsonFile m_file;
    const QString m_documentsCopyPath;
    QString m_mirrorPath; // empty while the mirror is the notes file
    QString m_otherPath;  // the copy a load also reads
    const QString m_fallbackPath;
    bool m_tookBack = false;

    std::shared_ptr<NotesWriter> m_writer;
    QSet<QUuid> m_purged;
    bool m_keepMirrorAside = false;                   // checked again, and kept aside, before the first write
    bool m_writerHasList = false;                     // whether the writer holds the list as last written
    std::optional<NotesWriter::KnownVersion> m_known; // for the next write
};
