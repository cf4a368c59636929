#pragma once

#include "Features/Notes/Note.h"
#include "Features/Notes/NotesWriter.h"
#include "Platform/JsonFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

class Clock;

// "notes.json": the whole note list as one compact JSON array, one object per note in list order,
// with the keys "id", "text", "createdAt", "updatedAt", "pinned", "deletedAt" and "tags". Absent
// optionals are left out, except "pinned", which is always written. The file sits in the notes
// folder; every write also refreshes the mirror copy, which is never read back.
class NotesFile {
public:
    enum class Form {
        Current,     // every note decoded in the current form
        Legacy,      // some notes only decoded in the older id/text/createdAt form
        Partial,     // some elements are no note at all (no valid id, text or createdAt)
        Undecodable, // nothing usable: not JSON, or not an array
    };
    struct Decoded {
        Form form = Form::Undecodable;
        QList<Note> notes;
        int unreadable = 0; // elements that did not decode as a note and were left out
    };
    enum class LoadResult { Missing, Loaded, Unusable };

    // The largest "notes.json" read: a hundred times a large real list (100,000 notes of a
    // paragraph each are about 30 MB), and small enough that the reading, which needs a few times
    // the file's size, fits a desktop's memory.
    static constexpr qint64 maximumSize = qint64(512) << 20;

    NotesFile(QString folderPath, QString mirrorPath);

    static QString fileName() { return QStringLiteral("notes.json"); }
    QString filePath() const { return m_file.path(); }
    QString mirrorPath() const { return m_mirrorPath; }
    void setFolder(const QString& folderPath);

    // Reads the file. Every note that decodes is loaded; a file that did not decode whole in the
    // current form (unreadable, undecodable, some notes left out or read in the older form) is kept
    // aside, with the date in its name, before the next write, and the user is told.
    LoadResult load(QList<Note>* notes);
    // Writes the notes atomically to the notes file and then to the mirror, on the writer's thread.
    // A failure is logged there; a failed notes file skips the mirror. The first write after a load
    // that kept the original aside runs at once, so nothing replaces that file before it is kept.
    // Before the first write after a load, a mirror holding any note the load did not give is kept
    // aside as "notes.json.kept-<date>".
    // change says which notes changed since the last write (the writer then takes those alone).
    // Returns the write's number (see NotesWriter): a failed write is tried again until the list is
    // on disk, and the handler set with setWrittenHandler() is told.
    quint64 write(const QList<Note>& notes, const Clock& clock,
                  const NoteListChange& requested = NoteListChange::wholeList());
    void setWrittenHandler(NotesWriter::Written written) { m_writer->setWrittenHandler(std::move(written)); }
    // An unavailable notes folder (on a drive that is not mounted) is not written: the notes go
    // to the mirror alone.
    void setFolderAvailable(bool available);
    // A notes folder that cannot be written: the mirror is read and written as the notes file
    // (and so never kept aside for holding notes that the folder lacks). Before load().
    void useMirrorAsFile();
    // Blocks until every write asked for so far is on disk.
    void waitUntilWritten();
    std::shared_ptr<NotesWriter> writer() const { return m_writer; }

    // The codec. A note decodes when "id", "text" and "createdAt" are present and valid and every
    // other known key that is present (and not null) holds a value of the right type; a note that
    // fails only in those other keys is read in the older form (id, text, createdAt).
    static Decoded decode(QByteArray bytes);
    // The same rules over an array that QJsonDocument parsed.
    static Decoded decode(const QJsonArray& array);
    static std::optional<Note> decodeNote(const QJsonObject& object);
    static std::optional<Note> decodeLegacyNote(const QJsonObject& object);
    static QJsonObject toJson(const Note& note);
    // One note's object exactly as it appears inside the file: the bytes of its element in
    // JsonFile::encodeCompact() of the list's toJson() objects.
    static QByteArray encodeNote(const Note& note);
    static void appendNote(QByteArray* out, const Note& note);
    static QByteArray encode(const QList<Note>& notes);
    // The room a list read from the file keeps for the notes of a session: the first note added
    // must not move a long list to a larger block while the user types (an eighth more, at least 64).
    static qsizetype capacityFor(qsizetype count) { return count + std::max<qsizetype>(64, count / 8); }

private:
    static void keepMirrorAsideIfItHoldsMore(const QString& mirrorPath, const QList<Note>& loadedNotes,
                                             const QDateTime& now);

    JsonFile m_file;
    const QString m_documentsCopyPath;
    QString m_mirrorPath; // empty while the mirror is the notes file

    std::shared_ptr<NotesWriter> m_writer;
    bool m_mirrorChecked = false;
    bool m_writerHasList = false; // whether the writer holds the list as last written
    bool m_folderAvailable = true;
};
