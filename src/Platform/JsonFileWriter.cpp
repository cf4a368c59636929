#include "Platform/JsonFileWriter.h"

#include "Platform/AtomicFileWrite.h"
#include "Platform/Clock.h"
#include "Platform/StorageNotices.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// The moment a write was asked for, as the clock JsonFile dates a kept-aside file with.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Timestamp now) : m_now(now) {}
    Timestamp now() const override { return m_now; }
    std::unique_ptr<Timer> createTimer() override { return nullptr; }

private:
    Timestamp m_now;
};

} // namespace

JsonFileWriter::JsonFileWriter(JsonFile file, std::chrono::milliseconds retryInterval,
                               std::chrono::milliseconds settle)
    : m_path(file.path()), m_retryInterval(retryInterval), m_file(std::move(file)), m_versions(settle) {
    m_versions.known = m_file.readIdentity();
    m_thread = std::thread([this] { run(); });
}

JsonFileWriter::~JsonFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void JsonFileWriter::markUndecodable() {
    // Taken by the writer's thread before its next look at the file: the caller never waits for
    // a write under way.
    {
        std::lock_guard lock(m_mutex);
        m_undecodableAsked = true;
    }
    m_wake.notify_all();
}

quint64 JsonFileWriter::write(Encoder encode, Timestamp now, std::optional<FileIdentity> accepting) {
    quint64 sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        // A write replaced before it ran still passes on the version it was to accept.
        if (!accepting && m_pending)
            accepting = m_pending->accepting;
        sequence = ++m_lastSequence;
        m_pending = Job{std::move(encode), now, accepting, sequence};
    }
    m_wake.notify_all();
    return sequence;
}

void JsonFileWriter::check() {
    {
        std::lock_guard lock(m_mutex);
        m_checkAsked = true;
    }
    m_wake.notify_all();
}

void JsonFileWriter::accept(const FileIdentity& version) {
    {
        std::lock_guard lock(m_mutex);
        m_accepted = version;
        m_checkAsked = true;
    }
    m_wake.notify_all();
}

void JsonFileWriter::takeAsked() {
    std::optional<FileIdentity> accepted;
    bool undecodable = false;
    {
        std::lock_guard lock(m_mutex);
        accepted = std::exchange(m_accepted, std::nullopt);
        undecodable = std::exchange(m_undecodableAsked, false);
    }
    if (undecodable)
        m_file.markUndecodable();
    // Only the version handed out last: one that changed again since is looked at afresh.
    if (accepted && accepted == m_versions.reported) {
        m_versions.accept(accepted);
        if (m_heldSequence)
            m_writtenSequence = *std::exchange(m_heldSequence, std::nullopt);
        // The list held all of a version kept beside the file already: that copy can go.
        if (!m_mergingFile.isEmpty())
            QFile::remove(std::exchange(m_mergingFile, {}));
    }
}

quint64 JsonFileWriter::lastSequence() {
    std::lock_guard lock(m_mutex);
    return m_lastSequence;
}

void JsonFileWriter::setOutsideChangeHandler(OutsideChanged handler) {
    std::lock_guard fileLock(m_fileMutex);
    std::lock_guard lock(m_mutex);
    m_checksVersions = m_checksVersions || bool(handler);
    m_outsideChanged = std::move(handler);
}

bool JsonFileWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing && !m_finalTryAsked; });
    return m_lastWritten;
}

void JsonFileWriter::finishAtExit() {
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_finalTryAsked = true;
    }
    m_wake.notify_all();
    waitUntilWritten();
}

bool JsonFileWriter::isWritten() {
    std::lock_guard lock(m_mutex);
    return !m_pending && !m_writing && m_lastWritten;
}

JsonFileWriter::OutsideChanged JsonFileWriter::handlerNow() {
    std::lock_guard lock(m_mutex);
    return m_stopping || m_finishing ? OutsideChanged() : m_outsideChanged;
}

bool JsonFileWriter::mayWrite() {
    m_expected.reset();
    if (!m_checksVersions)
        return true;
    // A version kept aside half written whose program finished it since is merged.
    for (const QString& kept : m_versions.changedKeptAside())
        takeOutsideVersion(Source::keptAside, kept);
    const std::optional<FileIdentity> current = FileIdentity::of(m_path);
    switch (m_versions.look(current)) {
    case OutsideVersions::Look::ours:
        m_expected = current;
        return true;
    case OutsideVersions::Look::awaited:
        return false; // its merge is on its way
    case OutsideVersions::Look::theirs:
        break;
    }
    if (!handlerNow())
        return false; // no one to merge it: it stays, and the bytes go to the fallback
    return takeOutsideVersion(Source::file, m_path);
}

bool JsonFileWriter::takeOutsideVersion(Source source, const QString& readFrom) {
    const bool inFile = source == Source::file;
    // The file itself is read through its own JsonFile, which keeps what it could not open aside
    // before the next write; a copy beside it through one of its own.
    JsonFile other(readFrom, m_file.maximumSize());
    JsonFile& file = inFile ? m_file : other;
    QByteArray theirs;
    JsonFile::ReadStatus status = JsonFile::ReadStatus::Missing;
    // Judged once its program has stopped writing it: a file still being written is not taken half.
    m_versions.readSettled(
        readFrom,
        [&] {
            status = file.read(&theirs);
            return status == JsonFile::ReadStatus::Read && isWholeList(theirs);
        },
        [&file] { return file.readIdentity(); });
    if (status != JsonFile::ReadStatus::Read) {
        // Gone, set aside as no file of ours, or kept aside before the write.
        if (source == Source::displaced && QFileInfo::exists(readFrom))
            keepBeside(readFrom, QStringLiteral("unreadable"));
        if (inFile)
            m_expected.reset();
        return true;
    }
    const FileIdentity seen =
        inFile ? file.readIdentity().value_or(FileIdentity()) : m_versions.known.value_or(FileIdentity());
    if (!isWholeList(theirs)) {
        // Still no list once its program stopped writing it: kept as it is, under a name the user
        // is told, and looked at again should its program go on writing into it.
        if (source == Source::keptAside)
            return true;
        const QString kept =
            keepBeside(inFile ? AtomicFileWrite::resolveLinks(m_path).value_or(m_path) : readFrom,
                       QStringLiteral("unreadable"));
        if (kept.isEmpty()) {
            if (inFile)
                m_versions.reported = seen; // not written over until it changes again
            return !inFile;
        }
        m_versions.keptAside(kept);
        if (inFile)
            m_expected.reset();
        return true;
    }
    // A version exchanged out of the file's place is kept beside it, under a name the user can
    // find, until a write holds its merge.
    if (source == Source::displaced)
        m_mergingFile = keepBeside(readFrom, QStringLiteral("merging"));
    const OutsideChanged handler = handlerNow();
    if (!handler)
        return !inFile; // no one to merge it; what stood in the file's place stays where it is
    m_versions.reported = seen;
    qCInfo(lcStorage) << readFrom << "holds another program's version of" << m_path << "; merging";
    handler(theirs, seen);
    return !inFile;
}

QString JsonFileWriter::keepBeside(const QString& from, const QString& label) {
    const QString target = AtomicFileWrite::resolveLinks(m_path).value_or(m_path);
    const QString name = JsonFile::freeNameBeside(target, label, QDateTime::currentDateTime());
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) != 0)
        return {};
    qCWarning(lcStorage) << "Another program's version of" << m_path << "was kept as" << name;
    if (label != u"merging") {
        StorageNotices::report(QStringLiteral("kept:") + name,
                               QStringLiteral("Another program's version of %1 could not be read; it was "
                                              "kept as %2")
                                   .arg(m_path, name));
    }
    return name;
}

bool JsonFileWriter::isWholeList(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError && document.isArray();
}

bool JsonFileWriter::writeNow(const QByteArray& bytes, Timestamp now,
                              const std::optional<FileIdentity>& accepting) {
    std::lock_guard fileLock(m_fileMutex);
    takeAsked();
    if (accepting) {
        m_versions.accept(accepting);
        // A write that holds the merge of a version kept beside the file: that copy can go.
        if (!m_mergingFile.isEmpty())
            m_mergedFile = std::exchange(m_mergingFile, {});
    }
    if (!mayWrite()) {
        // Waiting for the owner's merge, a moment as a rule: kept all the same, without a notice.
        if (!m_fallbackPath.isEmpty())
            keepInFallback(bytes, false);
        return false;
    }
    if (m_checksVersions)
        m_file.expectVersion(m_expected);
    const bool written = m_file.write(bytes, FixedClock(now));
    if (!m_file.lastKeptAside().isEmpty())
        m_versions.keptAside(m_file.lastKeptAside());
    if (written) {
        m_versions.known = m_file.writtenIdentity();
        if (!m_mergedFile.isEmpty())
            QFile::remove(std::exchange(m_mergedFile, {}));
        if (const std::optional<AtomicFileWrite::Displaced> displaced = m_file.displaced())
            takeOutsideVersion(Source::displaced, displaced->path);
    }
    if (!m_fallbackPath.isEmpty()) {
        if (written)
            removeFallback();
        else if (!m_file.changedMeanwhile())
            keepInFallback(bytes);
        else
            keepInFallback(bytes, false);
    }
    return written;
}

void JsonFileWriter::markWritten(quint64 sequence) {
    std::lock_guard fileLock(m_fileMutex);
    if (m_versions.reported) {
        m_heldSequence = sequence;
        return;
    }
    m_heldSequence.reset();
    m_writtenSequence = sequence;
}

void JsonFileWriter::keepInFallback(const QByteArray& bytes, bool tell) {
    // What would not be read back is not kept either; the file's own notice says why.
    if (bytes.size() > m_file.maximumSize() || (bytes == m_inFallback && !m_inFallback.isNull()))
        return;
    if (!JsonFile::writeAtomically(m_fallbackPath, bytes))
        return;
    m_inFallback = bytes;
    if (!tell) {
        qCInfo(lcStorage) << m_path
                          << "waits for another program's version to be merged; its contents are kept in"
                          << m_fallbackPath;
        return;
    }
    qCWarning(lcStorage) << "Cannot write" << m_path << "- its contents are kept in" << m_fallbackPath;
    StorageNotices::report(QStringLiteral("fallback:") + m_path,
                           QStringLiteral("%1 cannot be saved; what it holds is kept in %2 until it can be, "
                                          "and comes back at the next start")
                               .arg(m_path, m_fallbackPath));
}

void JsonFileWriter::removeFallback() {
    const QByteArray native = QFile::encodeName(m_fallbackPath);
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return;
    // The file holds all of it now.
    if (::unlink(native.constData()) == 0) {
        m_inFallback = QByteArray();
        qCInfo(lcStorage) << m_path << "is written again; removed its copy" << m_fallbackPath;
    }
}

void JsonFileWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto ready = [this] { return m_pending || m_stopping || m_checkAsked || m_finalTryAsked; };
        if (m_unwritten && !m_finishing && !ready()) {
            // A failed write is tried again once the wait is over, unless a newer one replaces it.
            if (!m_wake.wait_for(lock, m_retryInterval, ready)) {
                const Unwritten unwritten = *m_unwritten;
                m_writing = true;
                lock.unlock();
                const bool written = writeNow(unwritten.bytes, unwritten.now);
                if (written)
                    markWritten(unwritten.sequence);
                lock.lock();
                m_writing = false;
                if (written)
                    m_unwritten.reset();
                m_lastWritten = written;
                m_idle.notify_all();
                continue;
            }
        }
        m_wake.wait(lock, ready);
        if (!m_pending && !m_stopping) {
            // A look for another program's version, a write that waited for its merge, or the
            // last try at the exit.
            m_checkAsked = false;
            m_finalTryAsked = false;
            m_writing = true;
            lock.unlock();
            bool written = m_lastWritten;
            if (m_unwritten) {
                const Unwritten unwritten = *m_unwritten;
                written = writeNow(unwritten.bytes, unwritten.now);
                if (written) {
                    m_unwritten.reset();
                    markWritten(unwritten.sequence);
                }
            } else {
                std::lock_guard fileLock(m_fileMutex);
                takeAsked();
                mayWrite();
            }
            lock.lock();
            m_writing = false;
            m_lastWritten = written;
            m_idle.notify_all();
            continue;
        }
        if (!m_pending) {
            // Stopping: what could not be written gets a last try.
            if (m_unwritten) {
                lock.unlock();
                writeNow(m_unwritten->bytes, m_unwritten->now);
            }
            return;
        }
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        const bool tellsFailure = m_tellsEachFailure;
        lock.unlock();
        // A change the owner made: its failure is told, though an earlier one was.
        if (tellsFailure)
            StorageNotices::retell(m_path);
        const QByteArray bytes = job.encode();
        job.encode = nullptr; // the list's last copy goes here, not on the interface thread
        const bool written = writeNow(bytes, job.now, job.accepting);
        if (written) {
            m_unwritten.reset();
            markWritten(job.sequence);
        } else {
            m_unwritten = Unwritten{bytes, job.now, job.sequence};
        }
        lock.lock();
        m_writing = false;
        m_lastWritten = written;
        m_idle.notify_all();
    }
}
