#pragma once

#include "Features/Notes/Note.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Encodes and writes "notes.json" and its mirror on a thread of its own, in the order asked, so that
// a commit costs the main thread neither the encoding of a long list nor the disk's wait (each
// atomic write waits for the disk to confirm it). Every write holds the whole list, so one still
// waiting when a newer one for the same file arrives is simply replaced by it.
class NotesWriter {
public:
    NotesWriter();
    ~NotesWriter(); // writes whatever is still waiting

    NotesWriter(const NotesWriter&) = delete;
    NotesWriter& operator=(const NotesWriter&) = delete;

    // Takes a copy of the list (cheap: it is shared until the store changes it). A failure is
    // logged; the mirror is written only after the notes file was.
    void write(const QString& path, const QString& mirrorPath, const QList<Note>& notes);
    // Blocks until every write asked for so far is done. Any thread.
    void waitUntilWritten();

private:
    struct Job {
        QString path;
        QString mirrorPath;
        QList<Note> notes;
    };
    struct Encoded {
        Note note;
        QByteArray bytes;
    };

    void run();
    QByteArray encode(const QList<Note>& notes);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_writing = false;
    bool m_stopping = false;
    // Each note's bytes as last written, so a change to one note re-encodes only that note. Used
    // on the writer's thread only.
    QHash<QUuid, Encoded> m_encoded;
    std::thread m_thread;
};
