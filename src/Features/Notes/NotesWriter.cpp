#include "Features/Notes/NotesWriter.h"

#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesFormat.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFile.h"
#include "Platform/StorageNotices.h"

#include <QDateTime>
#include <QFile>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

NotesWriter::NotesWriter(std::chrono::milliseconds retryInterval, ReleaseMemory releaseMemory,
                         std::chrono::milliseconds settle)
    : m_retryInterval(retryInterval), m_versions(settle),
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
                           const NoteListChange& change, BeforeWrite beforeWrite,
                           std::optional<KnownVersion> known) {
    Job job;
    job.path = path;
    job.mirrorPath = mirrorPath;
    job.size = notes.size();
    job.beforeWrite = std::move(beforeWrite);
    job.before = change.before;
    job.created = change.created;
    job.known = std::move(known);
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
        // A write that runs something first, or names a version of the file, waits for the writes
        // before it to be done.
        if (!m_jobs.empty() && !job.beforeWrite && !job.known && !job.checkOnly && !m_jobs.back().checkOnly &&
            !m_jobs.back().finalTry && m_jobs.back().path == job.path &&
            m_jobs.back().mirrorPath == job.mirrorPath) {
            Job& waiting = m_jobs.back();
            job.before = waiting.before + job.before;
            job.created = waiting.created + job.created;
            if (job.whole) {
                // What the waiting write was to run first still runs first.
                job.beforeWrite = std::move(waiting.beforeWrite);
                job.known.swap(waiting.known); // this write names none
                waiting = std::move(job);
            } else {
                for (auto& changed : job.notes)
                    waiting.notes.push_back(std::move(changed));
                waiting.size = job.size;
                waiting.sequence = job.sequence;
                waiting.before = std::move(job.before);
                waiting.created = std::move(job.created);
            }
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_wake.notify_one();
    return sequence;
}

void NotesWriter::apply(Job& job) {
    // The file's versions of the notes this change touched, unless an earlier change since the
    // file was written already gave them.
    for (const Note& note : std::as_const(job.before))
        m_base.remember(note);
    for (const QUuid& id : std::as_const(job.created))
        m_base.rememberNew(id);
    job.before.clear();
    job.created.clear();
    if (job.known) {
        if (job.known->path != m_knownPath) {
            m_knownPath = job.known->path;
            m_awaited.clear();
        }
        named(job.known->version);
        job.known.reset();
    }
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

void NotesWriter::finishAtExit() {
    Job job;
    job.finalTry = true;
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
        job.sequence = m_lastSequence; // no write of its own
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
    waitUntilWritten();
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
            // A failed write is tried again once the wait is over, unless a change comes first. At
            // the exit it is tried once more at once instead (finishAtExit()).
            if (m_unwritten && !m_finishing && !m_wake.wait_for(lock, m_retryInterval, ready)) {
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
            m_base.purged.unite(std::exchange(m_purgedAsked, {}));
        }
        const bool replacesList = job.whole.has_value();
        if (job.checkOnly) {
            checkNow(job.path, job.mirrorPath);
        } else if (job.finalTry) {
            if (m_unwritten) {
                const auto [path, mirrorPath] = *m_unwritten;
                writeAndReport(path, mirrorPath);
            }
        } else {
            apply(job);
            if (!job.path.isEmpty() || !job.mirrorPath.isEmpty()) {
                // A change the user made: its failure is told, though an earlier one was.
                StorageNotices::retell(job.path);
                StorageNotices::retell(job.mirrorPath);
                writeAndReport(job.path, job.mirrorPath);
            }
        }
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

void NotesWriter::setOutsideChangeHandler(OutsideChanged handler) {
    std::lock_guard lock(m_mutex);
    m_outsideChanged = std::move(handler);
}

NotesWriter::OutsideChanged NotesWriter::handlerNow() {
    std::lock_guard lock(m_mutex);
    return m_stopping || m_finishing ? OutsideChanged() : m_outsideChanged;
}

void NotesWriter::named(const std::optional<FileIdentity>& version) {
    // The store merged that version into the list it hands over with this write. A version that
    // the file still holds is the known one from now on; one whose file held this writer's list
    // already (exchanged out of its place, or kept aside) only lets its kept file go.
    bool holdsOurs = false;
    m_awaited.removeIf([&](const Awaited& awaited) {
        if (!version || awaited.version != *version)
            return false;
        holdsOurs = awaited.holdsOurs;
        if (!awaited.keptFile.isEmpty())
            m_removeOnceWritten.append(awaited.keptFile);
        return true;
    });
    if (!holdsOurs)
        m_versions.known = version;
    if (m_awaited.isEmpty())
        m_versions.reported.reset();
}

bool NotesWriter::mayWrite(const QString& path) {
    if (path != m_knownPath) {
        // Another place (the notes moved to another folder): what is there, Brimwell put there.
        m_knownPath = path;
        m_versions.accept(FileIdentity::of(path));
        m_base.written();
        m_awaited.clear();
        m_expected = m_versions.known;
        return true;
    }
    if (!m_awaited.isEmpty() && !handlerNow()) {
        // Handed out, but no one will take them any more: they are merged here.
        for (const Awaited& awaited : std::as_const(m_awaited)) {
            mergeIntoOwnList(awaited.merged);
            if (!awaited.holdsOurs)
                m_versions.known = awaited.version;
            if (!awaited.keptFile.isEmpty())
                m_removeOnceWritten.append(awaited.keptFile);
        }
        m_awaited.clear();
        m_versions.reported.reset();
    }
    // A version kept aside half written whose program finished it since: its notes join the list.
    for (const QString& kept : m_versions.changedKeptAside()) {
        if (const std::optional<FileIdentity> version = FileIdentity::of(kept))
            takeOutsideVersion(path, Source::keptAside, kept, *version);
    }
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    switch (m_versions.look(now)) {
    case OutsideVersions::Look::ours:
        m_expected = now;
        return true;
    case OutsideVersions::Look::awaited:
        return false; // a merge is on its way, or the version could be neither read nor kept aside
    case OutsideVersions::Look::theirs:
        break;
    }
    return takeOutsideVersion(path, Source::file, path, *now);
}

bool NotesWriter::takeOutsideVersion(const QString& path, Source source, const QString& readFrom,
                                     const FileIdentity& version) {
    const bool inFile = source == Source::file;
    JsonFile file(readFrom, NotesFile::maximumSize);
    JsonFile::ReadStatus status = JsonFile::ReadStatus::Missing;
    std::optional<NotesFormat::Decoded> read;
    // Judged once its program has stopped writing it: a file still being written is not set aside.
    m_versions.readSettled(
        readFrom,
        [&] {
            read = NotesFileReader::read(file, &status);
            return read && read->form == NotesFormat::Form::Current;
        },
        [&file] { return file.readIdentity(); });
    if (inFile)
        m_expected.reset(); // until it is known what the file holds
    if (!read && status != JsonFile::ReadStatus::Unreadable)
        return true; // gone meanwhile, or set aside as no file of ours: nothing to merge
    const FileIdentity seen = file.readIdentity().value_or(version);
    // Where this file's versions are kept beside it: the end of its links.
    const QString target = AtomicFileWrite::resolveLinks(path).value_or(path);
    const QDateTime when = QDateTime::currentDateTime();
    const auto keepAs = [&](const QString& label) {
        const QString name = JsonFile::freeNameBeside(target, label, when);
        const QString from = inFile ? target : readFrom;
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) == 0
                   ? name
                   : QString();
    };
    QString keptAside;
    if ((!read || read->form != NotesFormat::Form::Current) && source != Source::keptAside) {
        // What cannot be read whole is kept as it is before anything is written in its place.
        keptAside = keepAs(QStringLiteral("unreadable"));
        if (keptAside.isEmpty()) {
            qCWarning(lcStorage) << "Not writing" << path
                                 << "- another program's version could not be read whole, nor kept aside";
            StorageNotices::report(QStringLiteral("write:") + path,
                                   QStringLiteral("Not saving %1: another program changed it, and its "
                                                  "version could not be read or kept aside")
                                       .arg(path));
            if (inFile)
                m_versions.reported = seen; // not written over until it changes again
            return !inFile;
        }
        m_versions.keptAside(keptAside);
        qCWarning(lcStorage) << "Another program's version of" << path << "could not be read whole; kept as"
                             << keptAside;
        if (!read || read->form == NotesFormat::Form::Undecodable) {
            StorageNotices::report(QStringLiteral("kept:") + keptAside,
                                   QStringLiteral("Another program's version of %1 could not be read; it "
                                                  "was kept as %2")
                                       .arg(path, keptAside));
            return true;
        }
    }
    if (!read || read->form == NotesFormat::Form::Undecodable)
        return true; // kept aside already, and still no notes in it
    NotesMerge::Result merged = NotesMerge::merge(m_notes, m_base, read->notes);
    qCInfo(lcStorage) << readFrom << "holds another program's version of" << path << ":" << merged.added
                      << "notes added," << merged.changed << "changed," << merged.conflicts
                      << "changed on both sides";
    if (merged.changes.isEmpty()) {
        // Nothing of it is missing here: the list is written over it, and the notes it lacked (or
        // held in an older version) are there again. The list's very notes are taken as read.
        if (inFile && keptAside.isEmpty()) {
            if (merged.keptHere == 0)
                m_versions.known = seen;
            m_expected = seen;
        }
        if (source == Source::displaced)
            QFile::remove(readFrom); // nothing in it that the file lacks
        if (merged.keptHere > 0 && source != Source::keptAside) {
            StorageNotices::report(
                QStringLiteral("merged:%1:%2").arg(path).arg(seen.modifiedNs),
                QStringLiteral(
                    "%1 was written by another program without %2 of the notes here, or with older "
                    "versions of them; they are kept and written back")
                    .arg(path)
                    .arg(merged.keptHere));
        }
        return true;
    }
    // A version exchanged out of the file's place stays beside it, under a name the user can find,
    // until a write holds its merge.
    QString keptUntilMerged;
    if (source == Source::displaced)
        keptUntilMerged = keepAs(QStringLiteral("merging"));
    if (inFile && keptAside.isEmpty())
        m_expected = seen;
    const OutsideChanged handler = handlerNow();
    if (!handler) {
        mergeIntoOwnList(merged);
        if (!keptUntilMerged.isEmpty())
            m_removeOnceWritten.append(keptUntilMerged);
        return true;
    }
    // Nothing else is read until the store names this merge: two merges of one version must not
    // both join the list.
    const FileIdentity handedOut = inFile ? seen : m_versions.known.value_or(seen);
    m_awaited.append({handedOut, merged, !inFile, keptUntilMerged});
    m_versions.reported = handedOut;
    handler(OutsideChange{path, handedOut, std::move(merged), keptAside});
    return !inFile;
}

void NotesWriter::check(const QString& path, const QString& mirrorPath) {
    Job job;
    job.path = path;
    job.mirrorPath = mirrorPath;
    job.checkOnly = true;
    {
        std::lock_guard lock(m_mutex);
        job.sequence = m_lastSequence; // no write of its own
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void NotesWriter::checkNow(const QString& path, const QString& mirrorPath) {
    if (path.isEmpty() || path != m_knownPath || m_unwritten)
        return; // a write waits: it looks itself
    if (m_versions.look(FileIdentity::of(path)) != OutsideVersions::Look::theirs &&
        !m_versions.hasKeptAside())
        return;
    // Nothing to take from it: unless it holds the list as it is, the list is written back.
    if (mayWrite(path) && FileIdentity::of(path) != m_versions.known)
        writeAndReport(path, mirrorPath);
}

void NotesWriter::rememberPurged(const QSet<QUuid>& ids) {
    std::lock_guard lock(m_mutex);
    m_purgedAsked.unite(ids);
}

bool NotesWriter::stopping() {
    std::lock_guard lock(m_mutex);
    return m_stopping || m_finishing;
}

void NotesWriter::mergeIntoOwnList(const NotesMerge::Result& merged) {
    NotesMerge::apply(&m_notes, merged);
    ++m_ownMerges;
}

NotesWriter::Outcome NotesWriter::writeFiles(const QString& path, const QString& mirrorPath) {
    // Both files take each piece as it is encoded. The mirror is committed after the notes file,
    // and also when that could not be written (a folder made read-only, a full disk there): then
    // the mirror alone holds the change, and the next start takes it back from there.
    // While another program's version waits for its merge, neither file is written; a writer that
    // stops meanwhile writes the mirror at least. A version written in the moment before the
    // rename is merged after it (see the class); when this writer had to merge it into its own
    // list, the list is written once more.
    Outcome outcome;
    for (int pass = 0; pass < 3; ++pass) {
        const bool notesAllowed = path.isEmpty() || mayWrite(path);
        if (!notesAllowed && !stopping())
            return outcome;
        const QStringList mergedFiles = m_removeOnceWritten; // their merges are in this write
        const quint64 ownMerges = m_ownMerges;
        std::optional<AtomicFileWrite> notesFile;
        std::optional<AtomicFileWrite> mirror;
        if (!path.isEmpty() && notesAllowed) {
            notesFile.emplace(path);
            notesFile->expectVersion(m_expected);
        }
        if (!mirrorPath.isEmpty())
            mirror.emplace(mirrorPath);
        const bool anyOpen = (notesFile && notesFile->isOpen()) || (mirror && mirror->isOpen());
        if (anyOpen)
            encodeInto({notesFile ? &*notesFile : nullptr, mirror ? &*mirror : nullptr});
        const bool notesWritten = anyOpen && notesFile && notesFile->commit();
        if (notesWritten) {
            // The file holds every change now: its version is this one.
            m_versions.known = notesFile->writtenIdentity();
            m_expected = m_versions.known;
            for (const QString& merged : mergedFiles) {
                QFile::remove(merged);
                m_removeOnceWritten.removeOne(merged);
            }
            if (const std::optional<AtomicFileWrite::Displaced> displaced = notesFile->displaced())
                takeOutsideVersion(path, Source::displaced, displaced->path, displaced->version);
            m_base.written();
        }
        const bool mirrored = anyOpen && mirror && mirror->commit();
        const bool complete = (path.isEmpty() || notesWritten) && (!mirror || mirrored);
        if (notesWritten || mirrored) {
            if (!notesWritten && !path.isEmpty() && notesAllowed && !notesFile->changedMeanwhile()) {
                // Told once while it lasts, with where the notes are: a link into a drive that is
                // not mounted, a folder made read-only while Brimwell runs.
                StorageNotices::report(
                    QStringLiteral("mirror:") + path,
                    QStringLiteral("%1 cannot be saved now; the notes are kept in %2 until "
                                   "it can be")
                        .arg(path, mirrorPath));
            }
            removeFallback(path);
            outcome = {true, complete};
        } else {
            // Neither file took the list: it is kept where Brimwell can write, until one of them can.
            outcome = {(!path.isEmpty() || !mirrorPath.isEmpty()) && keepInFallback(path), false};
        }
        const bool changedMeanwhile = notesFile && notesFile->changedMeanwhile();
        if (m_ownMerges == ownMerges && !changedMeanwhile)
            break;
    }
    return outcome;
}

void NotesWriter::encodeInto(std::initializer_list<AtomicFileWrite*> files) {
    QByteArray piece;
    piece.reserve(kPieceSize + kPieceSize / 4);
    const auto hand = [&] {
        for (AtomicFileWrite* file : files) {
            if (file)
                file->write(piece);
        }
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
}

bool NotesWriter::keepInFallback(const QString& path) {
    if (m_fallbackPath.isEmpty())
        return false;
    AtomicFileWrite fallback(m_fallbackPath, true);
    if (!fallback.isOpen())
        return false;
    encodeInto({&fallback});
    if (!fallback.commit())
        return false;
    m_fallbackMayExist = true;
    qCWarning(lcStorage) << "Cannot write" << path << "nor its copy - the notes are kept in"
                         << m_fallbackPath;
    StorageNotices::report(QStringLiteral("fallback:") + path,
                           QStringLiteral("%1 and its copy cannot be saved; the notes are kept in %2 until "
                                          "they can be, and come back at the next start")
                               .arg(path, m_fallbackPath));
    return true;
}

void NotesWriter::removeFallback(const QString& path) {
    if (m_fallbackPath.isEmpty() || !std::exchange(m_fallbackMayExist, false))
        return;
    const QByteArray native = QFile::encodeName(m_fallbackPath);
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return;
    // The notes file or its copy holds every note now.
    if (::unlink(native.constData()) == 0)
        qCInfo(lcStorage) << path << "is written again; removed the notes kept in" << m_fallbackPath;
    else
        m_fallbackMayExist = true;
}
