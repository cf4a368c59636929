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
    write(path, mirrorPath, notes, NoteListChange::wholeList());
}

void NotesWriter::write(const QString& path, const QString& mirrorPath, const QList<Note>& notes,
                        const NoteListChange& change, BeforeWrite beforeWrite) {
    Job job{path, mirrorPath, std::nullopt, {}, notes.size(), std::move(beforeWrite)};
    if (change.whole) {
        job.whole = notes;
    } else {
        job.notes.reserve(change.indices.size());
        for (qsizetype index : change.indices)
            job.notes.emplace_back(index, notes.at(index));
    }
    enqueue(std::move(job));
}

void NotesWriter::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        // A write that runs something first waits for the writes before it to be done.
        if (!m_jobs.empty() && !job.beforeWrite && m_jobs.back().path == job.path &&
            m_jobs.back().mirrorPath == job.mirrorPath) {
            Job& waiting = m_jobs.back();
            if (job.whole) {
                // What the waiting write was to run first still runs first.
                BeforeWrite first = std::move(waiting.beforeWrite);
                waiting = std::move(job);
                if (first)
                    waiting.beforeWrite = std::move(first);
            } else {
                for (auto& changed : job.notes)
                    waiting.notes.push_back(std::move(changed));
                waiting.size = job.size;
            }
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_wake.notify_one();
}

void NotesWriter::apply(Job& job) {
    if (job.whole) {
        // A copy of this thread's own, so that the caller's next change does not copy its list.
        QList<Note> notes = std::move(*job.whole);
        notes.detach();
        job.whole.reset();
        // The notes that are unchanged keep their bytes.
        QHash<QUuid, qsizetype> previous;
        previous.reserve(m_notes.size());
        for (qsizetype i = 0; i < m_notes.size(); ++i)
            previous.insert(m_notes.at(i).id, i);
        QList<QByteArray> encoded(notes.size());
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const qsizetype before = previous.value(notes.at(i).id, -1);
            if (before >= 0 && before < m_encoded.size() && isSameNote(m_notes.at(before), notes.at(i)))
                encoded[i] = m_encoded.at(before);
        }
        m_notes = std::move(notes);
        m_encoded = std::move(encoded);
    }
    for (auto& [index, note] : job.notes) {
        if (index < m_notes.size()) {
            m_notes[index] = std::move(note);
            m_encoded[index].clear();
        } else if (index == m_notes.size()) {
            m_notes.append(std::move(note));
            m_encoded.append(QByteArray());
        } else {
            qWarning("NotesWriter: a change past the end of the list was ignored");
        }
    }
    job.notes.clear();
    Q_ASSERT(m_notes.size() == job.size);
    if (m_notes.size() > job.size) {
        m_notes.resize(job.size);
        m_encoded.resize(job.size);
    }
    if (job.beforeWrite) {
        job.beforeWrite(m_notes);
        job.beforeWrite = {};
    }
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
        apply(job);
        if (!job.path.isEmpty() || !job.mirrorPath.isEmpty()) {
            const QByteArray bytes = encode();
            if ((job.path.isEmpty() || JsonFile::writeAtomically(job.path, bytes)) &&
                !job.mirrorPath.isEmpty())
                JsonFile::writeAtomically(job.mirrorPath, bytes);
        }
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
        }
        m_idle.notify_all();
    }
}

QByteArray NotesWriter::encode() {
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_encoded.at(i).isEmpty())
            m_encoded[i] = NotesFile::encodeNote(m_notes.at(i));
    }
    return NotesFile::join(m_encoded);
}
