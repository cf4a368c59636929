#include "Features/Notes/NotesWriter.h"

#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Platform/AtomicFileWrite.h"

#include <malloc.h>

#include <utility>

NotesWriter::NotesWriter(std::chrono::milliseconds retryInterval, ReleaseMemory releaseMemory)
    : m_retryInterval(retryInterval),
      m_releaseMemory(releaseMemory ? std::move(releaseMemory) : ReleaseMemory([] { ::malloc_trim(0); })),
      m_thread([this] { run(); }) {}

NotesWriter::~NotesWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

namespace {

// The bytes encoded before they go to the files. Small enough to stay a passing cost, large enough
// that the disk sees few writes.
constexpr qsizetype kPieceSize = qsizetype(256) << 10;

} // namespace

quint64 NotesWriter::write(const QString& path, const QString& mirrorPath, const QList<Note>& notes) {
    return write(path, mirrorPath, notes, NoteListChange::wholeList());
}

quint64 NotesWriter::write(const QString& path, const QString& mirrorPath, const QList<Note>& notes,
                           const NoteListChange& change, BeforeWrite beforeWrite) {
    Job job{path, mirrorPath, std::nullopt, {}, notes.size(), std::move(beforeWrite)};
    if (change.whole) {
        job.whole = notes;
    } else {
        job.notes.reserve(change.indices.size());
        for (qsizetype index : change.indices)
            job.notes.emplace_back(index, notes.at(index));
    }
    return enqueue(std::move(job));
}

quint64 NotesWriter::enqueue(Job job) {
    quint64 sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        sequence = job.sequence = ++m_lastSequence;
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
                waiting.sequence = job.sequence;
            }
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_wake.notify_one();
    return sequence;
}

void NotesWriter::apply(Job& job) {
    if (job.whole) {
        // A copy of this thread's own, so that the caller's next change does not copy its list.
        m_notes = std::move(*job.whole);
        m_notes.detach();
        job.whole.reset();
    }
    for (auto& [index, note] : job.notes) {
        if (index < m_notes.size())
            m_notes[index] = std::move(note);
        else if (index == m_notes.size())
            m_notes.append(std::move(note));
        else
            qWarning("NotesWriter: a change past the end of the list was ignored");
    }
    job.notes.clear();
    Q_ASSERT(m_notes.size() == job.size);
    if (m_notes.size() > job.size)
        m_notes.resize(job.size);
    if (job.beforeWrite) {
        job.beforeWrite(m_notes);
        job.beforeWrite = {};
    }
    m_appliedSequence = job.sequence;
}

void NotesWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_writing && !m_releaseAsked; });
}

void NotesWriter::releaseFreedMemory() {
    {
        std::lock_guard lock(m_mutex);
        m_releaseAsked = true;
    }
    m_wake.notify_all();
}

void NotesWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] { return m_stopping || !m_jobs.empty() || m_releaseAsked; };
            // A failed write is tried again once the wait is over, unless a change comes first.
            if (m_unwritten && !m_wake.wait_for(lock, m_retryInterval, ready)) {
                m_writing = true;
                lock.unlock();
                const auto [path, mirrorPath] = *m_unwritten;
                writeAndReport(path, mirrorPath);
                lock.lock();
                m_writing = false;
                m_idle.notify_all();
                continue;
            }
            m_wake.wait(lock, ready);
            if (m_releaseAsked && m_jobs.empty() && !m_stopping) {
                m_releaseAsked = false;
                m_writing = true;
                lock.unlock();
                if (std::exchange(m_listReplaced, false))
                    m_releaseMemory();
                lock.lock();
                m_writing = false;
                m_idle.notify_all();
                continue;
            }
            if (m_jobs.empty()) {
                lock.unlock();
                // Stopping: what could not be written gets a last try.
                if (m_unwritten) {
                    const auto [path, mirrorPath] = *m_unwritten;
                    writeAndReport(path, mirrorPath);
                }
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_writing = true;
        }
        const bool replacesList = job.whole.has_value();
        apply(job);
        if (!job.path.isEmpty() || !job.mirrorPath.isEmpty())
            writeAndReport(job.path, job.mirrorPath);
        // A whole list replaces this thread's copy; what the old copy and the list loaded before it
        // freed stays with the allocator, counted as the application's, until it is handed back.
        if (replacesList)
            m_listReplaced = true;
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
        }
        m_idle.notify_all();
    }
}

void NotesWriter::writeAndReport(const QString& path, const QString& mirrorPath) {
    const Outcome outcome = writeFiles(path, mirrorPath);
    // A mirror that failed is written again too, though the notes are safe without it.
    if (outcome.complete)
        m_unwritten.reset();
    else
        m_unwritten.emplace(path, mirrorPath);
    if (!outcome.written)
        return;
    m_writtenSequence = m_appliedSequence;
    std::lock_guard lock(m_mutex);
    if (m_written)
        m_written(m_appliedSequence);
}

void NotesWriter::setWrittenHandler(Written written) {
    std::lock_guard lock(m_mutex);
    m_written = std::move(written);
}

NotesWriter::Outcome NotesWriter::writeFiles(const QString& path, const QString& mirrorPath) {
    // Both files take each piece as it is encoded. The mirror is committed after the notes file,
    // and also when that could not be written (a folder made read-only, a full disk there): then
    // the mirror alone holds the change, and the next start takes it back from there.
    std::optional<AtomicFileWrite> notesFile;
    std::optional<AtomicFileWrite> mirror;
    if (!path.isEmpty())
        notesFile.emplace(path);
    if (!mirrorPath.isEmpty())
        mirror.emplace(mirrorPath);
    if ((!notesFile || !notesFile->isOpen()) && (!mirror || !mirror->isOpen()))
        return {};
    QByteArray piece;
    piece.reserve(kPieceSize + kPieceSize / 4);
    const auto hand = [&] {
        if (notesFile)
            notesFile->write(piece);
        if (mirror)
            mirror->write(piece);
        piece.resize(0); // keeps the room
    };
    piece.append('[');
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (i > 0)
            piece.append(',');
        NotesFormat::appendNote(&piece, m_notes.at(i));
        if (piece.size() >= kPieceSize)
            hand();
    }
    piece.append(']');
    hand();
    const bool notesWritten = notesFile && notesFile->commit();
    const bool mirrored = mirror && mirror->commit();
    return {notesWritten || mirrored, (!notesFile || notesWritten) && (!mirror || mirrored)};
}
