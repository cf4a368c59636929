#include "App/InstanceGuard.h"

#include "Platform/AppPaths.h"
#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "com.brimwell.app.Instance")

namespace {

// A holder that quits deletes the file while another launch may have it open: that launch then
// locks a file nobody can find and tries again with the new one.
constexpr int unlinkedFileRetries = 5;

bool isSameFile(int fd, const QByteArray& path) {
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

InstanceGuard::InstanceGuard(QString lockPath) : m_lockPath(std::move(lockPath)) {}

InstanceGuard::~InstanceGuard() {
    release();
}

QString InstanceGuard::defaultLockPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("instance.lock"));
}

std::optional<qint64> InstanceGuard::readPid(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(32).trimmed();
    bool ok = false;
    const qint64 pid = text.toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

InstanceGuard::Outcome InstanceGuard::acquire() {
    if (holdsLock())
        return Outcome::acquired;
    m_holderPid.reset();
    m_error.clear();
    PrivateFiles::makeFolder(QFileInfo(m_lockPath).absolutePath());
    const QByteArray path = QFile::encodeName(m_lockPath);

    for (int attempt = 0; attempt <= unlinkedFileRetries; ++attempt) {
        // O_NONBLOCK: a FIFO put in the lock's place must not hang the launch.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                              PrivateFiles::fileMode);
        if (fd < 0) {
            m_error = qt_error_string(errno);
            qCWarning(lcInstance) << "Cannot open the instance lock" << m_lockPath << ":" << m_error;
            return Outcome::unavailable;
        }
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            m_error = QStringLiteral("it is not a regular file");
            qCWarning(lcInstance) << "Cannot use the instance lock" << m_lockPath << ":" << m_error;
            return Outcome::unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                m_holderPid = readPid(m_lockPath);
                return Outcome::heldByInstance;
            }
            m_error = qt_error_string(error);
            qCWarning(lcInstance) << "Cannot lock" << m_lockPath << ":" << m_error;
            return Outcome::unavailable;
        }
        if (!isSameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        // The process id is for people reading the file; the lock holds without it (a full disk).
        const QByteArray pid = QByteArray::number(qint64(::getpid()));
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
            qCWarning(lcInstance) << "Cannot write the process id into" << m_lockPath << ":"
                                  << qt_error_string(errno);
        m_fd = fd;
        return Outcome::acquired;
    }
    m_error = QStringLiteral("it keeps being replaced");
    qCWarning(lcInstance) << "Cannot lock" << m_lockPath << ":" << m_error;
    return Outcome::unavailable;
}

void InstanceGuard::release() {
    if (m_fd < 0)
        return;
    // Deleted while still locked, so no other launch can lock this file and then lose it.
    const QByteArray path = QFile::encodeName(m_lockPath);
    if (isSameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}
