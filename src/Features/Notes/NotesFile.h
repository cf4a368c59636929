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

// "notes.json" and its mirror: where the note list is read from and written to, and what is kept
// aside when. The file's bytes are NotesFormat's. The file sits in the notes folder; every write
// also refreshes the mirror copy, which is read only when the notes folder cannot be written.
class NotesFile {
public:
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
