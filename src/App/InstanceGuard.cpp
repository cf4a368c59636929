#include "App/InstanceGuard.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "com.brimwell.app.Instance")

namespace {

// A lock found empty may be one that its owner has created but not yet written.
constexpr int emptyLockRetries = 10;
constexpr unsigned long emptyLockRetryMs = 20;
constexpr int staleReplaceAttempts = 3;

QByteArray commandName(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

} // namespace

InstanceGuard::InstanceGuard(QString lockPath, InstanceProbe isRunningInstance)
    : m_lockPath(std::move(lockPath)), m_isRunningInstance(std::move(isRunningInstance)) {
    if (!m_isRunningInstance)
        m_isRunningInstance = &InstanceGuard::isRunningBrimwell;
}

InstanceGuard::~InstanceGuard() {
    release();
}

QString InstanceGuard::defaultLockPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("instance.lock"));
}

bool InstanceGuard::isRunningBrimwell(qint64 pid) {
    if (pid <= 0 || pid == qint64(::getpid()))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    const QByteArray theirs = commandName(pid);
    // Without /proc the process is taken for ours rather than risk two instances.
    if (theirs.isEmpty())
        return true;
    return theirs == commandName(::getpid());
}

std::optional<qint64> InstanceGuard::readPid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(32).trimmed();
    bool ok = false;
    const qint64 pid = text.toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

bool InstanceGuard::createExclusively(int* error) {
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
    ::close(fd);
    if (!written) {
        *error = EIO;
        ::unlink(path.constData());
        return false;
    }
    return true;
}

InstanceGuard::Outcome InstanceGuard::acquire() {
    m_holderPid.reset();
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());

    for (int attempt = 0; attempt < staleReplaceAttempts; ++attempt) {
        int error = 0;
        if (createExclusively(&error)) {
            m_holdsLock = true;
            return Outcome::acquired;
        }
        if (error != EEXIST) {
            qCWarning(lcInstance) << "Cannot write the instance lock" << m_lockPath << ":"
                                  << qt_error_string(error);
            return Outcome::unavailable;
        }

        std::optional<qint64> holder = readPid(m_lockPath);
        for (int retry = 0; !holder && retry < emptyLockRetries && QFile::exists(m_lockPath); ++retry) {
            QThread::msleep(emptyLockRetryMs);
            holder = readPid(m_lockPath);
        }
        if (holder && m_isRunningInstance(*holder)) {
            m_holderPid = holder;
            return Outcome::heldByInstance;
        }

        // Stale: left by a process that no longer runs. Remove it only if it is still the same
        // lock, so a lock another launcher has just written is not taken away.
        if (readPid(m_lockPath) == holder) {
            qCInfo(lcInstance) << "Replacing a stale instance lock left by process" << holder.value_or(0);
            QFile::remove(m_lockPath);
        }
    }
    qCWarning(lcInstance) << "Could not replace the instance lock" << m_lockPath;
    return Outcome::unavailable;
}

void InstanceGuard::release() {
    if (!m_holdsLock)
        return;
    m_holdsLock = false;
    if (readPid(m_lockPath) == qint64(::getpid()))
        QFile::remove(m_lockPath);
}
