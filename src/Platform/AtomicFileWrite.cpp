#include "Platform/AtomicFileWrite.h"

#include "Platform/JsonFile.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes gathered before they go to the disk in one write(2).
constexpr qsizetype kChunkSize = qsizetype(128) << 10;

std::mutex& faultMutex() {
    static std::mutex mutex;
    return mutex;
}

AtomicFileWrite::Fault& installedFault() {
    static AtomicFileWrite::Fault fault;
    return fault;
}

// The value of one symbolic link, as written in it.
std::optional<QByteArray> readLink(const QByteArray& link) {
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

namespace {

QByteArray temporaryName(const QString& path) {
    const QFileInfo info(path);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".tmp-") +
                             QString::number(QRandomGenerator::global()->generate64(), 36));
}

} // namespace

void AtomicFileWrite::setFault(Fault fault) {
    std::lock_guard lock(faultMutex());
    installedFault() = std::move(fault);
}

int AtomicFileWrite::injectedError(Step step, const QString& path) {
    Fault fault;
    {
        std::lock_guard lock(faultMutex());
        fault = installedFault();
    }
    // Called unlocked: a test may hold one write back while others go on.
    return fault ? fault(step, path) : 0;
}

// The folder as the system reaches it: its links followed, ".." taken from the real folder. A
// folder that is not there is left as written (a write into it fails).
QString realFolder(const QString& folder) {
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(folder).constData(), resolved))
        return QFile::decodeName(resolved);
    return QDir::cleanPath(folder);
}

std::optional<QString> AtomicFileWrite::resolveLinks(const QString& path) {
    // As many links as the system itself follows before it gives up with ELOOP.
    constexpr int kMostLinks = 40;
    QString at = QFileInfo(path).absoluteFilePath();
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        // A relative link counts from the folder it really sits in, not from the way there: with
        // "Notes" a link to "real/a", "Notes/notes.json" -> "../shared.json" is "real/shared.json".
        const QFileInfo spelled(at);
        const QString folder = realFolder(spelled.path());
        at = folder + u'/' + spelled.fileName();
        const QByteArray native = QFile::encodeName(at);
        struct stat info = {};
        if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        const std::optional<QByteArray> target = readLink(native);
        if (!target)
            return at;
        const QString next = QFile::decodeName(*target);
        at = QDir::isAbsolutePath(next) ? next : folder + u'/' + next;
    }
    return std::nullopt;
}

AtomicFileWrite::AtomicFileWrite(const QString& path, bool ownerOnly) : m_path(path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
        fail(QStringLiteral("its folder cannot be created"));
        return;
    }
    PrivateFiles::tightenOwnFolder(folder);
    const std::optional<QString> target = resolveLinks(path);
    if (!target) {
        fail(qt_error_string(ELOOP));
        return;
    }
    m_target = *target;
    if (m_target != QFileInfo(path).absoluteFilePath()) {
        // A link: its target is replaced where it is. That folder is not made: a link into a drive
        // that is not mounted must not fill the mount point.
        const QString targetFolder = QFileInfo(m_target).absolutePath();
        if (!QFileInfo(targetFolder).isDir()) {
            fail(QStringLiteral("the folder its link leads to (%1) is missing").arg(targetFolder));
            return;
        }
        PrivateFiles::tightenOwnFolder(targetFolder);
    }
    open(ownerOnly);
}

AtomicFileWrite::~AtomicFileWrite() {
    discard();
}

bool AtomicFileWrite::open(bool ownerOnly) {
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    // An unnamed file, linked into place only once it is whole: a process killed halfway leaves
    // nothing behind. File systems without them get a hidden named one.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, PrivateFiles::fileMode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray name = temporaryName(m_target);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFiles::fileMode);
        if (fd >= 0)
            m_tempPath = std::move(name);
    }
    if (fd < 0)
        return fail(qt_error_string(errno));
    m_fd = fd;
    // The temporary file gets the final owner, group and mode before a byte is in it.
    if (::fchmod(fd, PrivateFiles::fileMode) != 0) {
        const QString error = qt_error_string(errno);
        discard();
        return fail(error);
    }
    if (!ownerOnly)
        PrivateFiles::keepOwnership(fd, m_target);
    m_buffer.reserve(kChunkSize);
    return true;
}

void AtomicFileWrite::write(QByteArrayView bytes) {
    while (m_fd >= 0 && m_error.isEmpty() && !bytes.isEmpty()) {
        const qsizetype room = kChunkSize - m_buffer.size();
        m_buffer.append(bytes.first(std::min(room, bytes.size())));
        bytes = bytes.sliced(std::min(room, bytes.size()));
        if (m_buffer.size() < kChunkSize)
            return;
        if (!writeOut(m_buffer.constData(), m_buffer.size(), false))
            return;
        m_buffer.resize(0); // keeps the room
    }
}

bool AtomicFileWrite::writeOut(const char* data, qsizetype size, bool flushing) {
    while (size > 0) {
        const Step step = flushing ? Step::Flush : m_wroteAny ? Step::LaterWrite : Step::FirstWrite;
        ssize_t written = -1;
        if (const int injected = injectedError(step, m_path))
            errno = injected;
        else
            written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that makes no progress is a full disk by another name.
            m_error = qt_error_string(written < 0 ? errno : ENOSPC);
            return false;
        }
        m_wroteAny = true;
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFileWrite::commit() {
    if (m_fd < 0)
        return false;
    if (m_error.isEmpty() && !m_buffer.isEmpty() && writeOut(m_buffer.constData(), m_buffer.size(), true))
        m_buffer.resize(0);
    if (m_error.isEmpty()) {
        int error = injectedError(Step::Sync, m_path);
        if (!error && ::fdatasync(m_fd) != 0)
            error = errno;
        if (error)
            m_error = qt_error_string(error);
    }
    if (m_error.isEmpty() && m_tempPath.isEmpty()) {
        // The unnamed file gets a hidden name of its own, then takes the file's place in one rename.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 8 && m_tempPath.isEmpty() && m_error.isEmpty(); ++attempt) {
            QByteArray name = temporaryName(m_target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_tempPath = std::move(name);
            else if (errno != EEXIST)
                m_error = qt_error_string(errno);
        }
        if (m_tempPath.isEmpty() && m_error.isEmpty())
            m_error = qt_error_string(EEXIST);
    }
    std::optional<FileIdentity> written;
    if (struct stat info = {}; m_error.isEmpty() && ::fstat(m_fd, &info) == 0)
        written = FileIdentity::of(info); // a rename changes none of it
    if (m_error.isEmpty() && ::close(std::exchange(m_fd, -1)) != 0)
        m_error = qt_error_string(errno);
    if (m_error.isEmpty()) {
        int error = injectedError(Step::Replace, m_path);
        if (!error && m_checksVersion)
            error = replaceExpected();
        else if (!error && ::rename(m_tempPath.constData(), QFile::encodeName(m_target).constData()) != 0)
            error = errno;
        if (error)
            m_error = qt_error_string(error);
    }
    if (m_changedMeanwhile) {
        discard();
        qCInfo(lcStorage) << m_path << "was changed by another program as it was about to be replaced";
        return false;
    }
    if (!m_error.isEmpty()) {
        discard();
        return fail(m_error);
    }
    m_tempPath.clear();
    // The rename lasts once the folder is on disk: until then a power cut may bring the old file
    // back, after the write was told done. A file system that cannot sync a folder (EINVAL) keeps
    // its renames its own way.
    if (const int error = syncFolder(); error != 0 && error != EINVAL)
        return fail(qt_error_string(error));
    m_written = written;
    StorageNotices::written(m_path);
    return true;
}

void AtomicFileWrite::expectVersion(std::optional<FileIdentity> version) {
    m_checksVersion = true;
    m_expected = version;
}

int AtomicFileWrite::replaceExpected() {
    const QByteArray target = QFile::encodeName(m_target);
    // No file expected: the place is taken only while it is still free.
    if (!m_expected) {
        if (::renameat2(AT_FDCWD, m_tempPath.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
            0)
            return 0;
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return errno;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The two files change places at once: what stood there is now at the temporary name, to
        // be looked at, and nothing can come between the look and the act.
        if (::renameat2(AT_FDCWD, m_tempPath.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) ==
            0) {
            struct stat info = {};
            const bool found = ::lstat(m_tempPath.constData(), &info) == 0;
            if (found && !S_ISREG(info.st_mode)) {
                // A folder or the like in the file's place is no version of it: it goes back, and
                // the write fails as a rename over it would.
                if (::renameat2(AT_FDCWD, m_tempPath.constData(), AT_FDCWD, target.constData(),
                                RENAME_EXCHANGE) == 0)
                    return S_ISDIR(info.st_mode) ? EISDIR : EEXIST;
                m_tempPath.clear();
                return EEXIST;
            }
            if (found && FileIdentity::of(info) == m_expected) {
                ::unlink(m_tempPath.constData());
            } else if (found) {
                m_displaced = Displaced{QFile::decodeName(m_tempPath), FileIdentity::of(info)};
                qCInfo(lcStorage) << m_path << "held another program's version as it was replaced; kept as"
                                  << m_displaced->path;
            }
            m_tempPath.clear(); // it is no longer this write's to discard
            return 0;
        }
        if (errno == ENOENT) {
            // Removed meanwhile: the place is free again.
            if (::renameat2(AT_FDCWD, m_tempPath.constData(), AT_FDCWD, target.constData(),
                            RENAME_NOREPLACE) == 0)
                return 0;
            if (errno == EEXIST)
                continue;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    // A file system that cannot exchange two files: the version is checked just before a plain
    // rename, and a file changed meanwhile is left for the writer to merge first.
    if (FileIdentity::of(m_target) != m_expected) {
        m_changedMeanwhile = true;
        return 0;
    }
    return ::rename(m_tempPath.constData(), target.constData()) == 0 ? 0 : errno;
}

int AtomicFileWrite::syncFolder() {
    if (const int injected = injectedError(Step::SyncFolder, m_path))
        return injected;
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

void AtomicFileWrite::discard() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_tempPath.isEmpty())
        ::unlink(std::exchange(m_tempPath, {}).constData());
}

bool AtomicFileWrite::fail(const QString& error) {
    m_error = error;
    qCWarning(lcStorage) << "Cannot write" << m_path << ":" << error;
    StorageNotices::report(QStringLiteral("write:") + m_path,
                           QStringLiteral("Cannot save %1: %2").arg(m_path, error));
    return false;
}
