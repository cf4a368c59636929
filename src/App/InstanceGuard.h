#pragma once

#include <QString>

#include <optional>

// The single-instance lock: "instance.lock" in Brimwell's data folder, held with an advisory lock
// (flock) on the open file for the life of the process. The kernel drops that lock at any exit, a
// crash or a kill included, so a lock never goes stale and no process id or name is trusted. The
// file holds the owner's process id as decimal text, for people only; it is deleted at quit.
class InstanceGuard {
public:
    enum class Outcome {
        acquired,       // this process holds the lock
        heldByInstance, // another process holds it
        unavailable,    // the lock file could not be opened or locked; see errorString()
    };

    explicit InstanceGuard(QString lockPath = defaultLockPath());
    ~InstanceGuard();

    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    static QString defaultLockPath();

    Outcome acquire();
    // Deletes the lock file and drops the lock; only the holder does anything.
    void release();

    QString lockPath() const { return m_lockPath; }
    bool holdsLock() const { return m_fd >= 0; }
    // The process named in the file when acquire() found the lock held (information only).
    std::optional<qint64> holderPid() const { return m_holderPid; }
    // Why acquire() reported unavailable.
    QString errorString() const { return m_error; }

    static std::optional<qint64> readPid(const QString& path);

private:
    QString m_lockPath;
    int m_fd = -1;
    std::optional<qint64> m_holderPid;
    QString m_error;
};
