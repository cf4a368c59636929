#include "Features/Notes/NotesWriter.h"

#include "Features/Notes/NotesFile.h"
#include "Platform/JsonFile.h"

NotesWriter::NotesWriter() : m_thread([this] { run(); }) {}

NotesWriter::~NotesWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

namespace {

// Unchanged notes share their text with the cached copy, so this rarely compares characters.
bool isSameNote(const Note& a, const Note& b) {
    const bool sameText =
        (a.text.constData() == b.text.constData() && a.text.size() == b.text.size()) || a.text == b.text;
    return sameText && a.id == b.id && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt &&
           a.pinned == b.pinned && a.deletedAt == b.deletedAt && a.tags == b.tags;
}

} // namespace

void NotesWriter::write(const QString& path, const QString& mirrorPath, const QList<Note>& notes) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_jobs.empty() && m_jobs.back().path == path && m_jobs.back().mirrorPath == mirrorPath)
            m_jobs.back().notes = notes;
        else
            m_jobs.push_back({path, mirrorPath, notes});
    }
    m_wake.notify_one();
}

void NotesWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_writing; });
}

void NotesWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_writing = true;
        }
        const QByteArray bytes = encode(job.notes);
        job.notes.clear();
        if ((job.path.isEmpty() || JsonFile::writeAtomically(job.path, bytes)) && !job.mirrorPath.isEmpty())
            JsonFile::writeAtomically(job.mirrorPath, bytes);
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
        }
        m_idle.notify_all();
    }
}

QByteArray NotesWriter::encode(const QList<Note>& notes) {
    QHash<QUuid, Encoded> encoded;
    encoded.reserve(notes.size());
    QList<QByteArray> parts;
    parts.reserve(notes.size());
    for (const Note& note : notes) {
        const auto cached = m_encoded.constFind(note.id);
        QByteArray bytes = cached != m_encoded.cend() && isSameNote(cached->note, note)
                               ? cached->bytes
                               : NotesFile::encodeNote(note);
        parts.append(bytes);
        encoded.insert(note.id, {note, std::move(bytes)});
    }
    m_encoded = std::move(encoded);
    return NotesFile::join(parts);
}
