#pragma once

#include <QString>

#include <functional>
#include <optional>

// The single-instance lock: "instance.lock" in Brimwell's data folder, created exclusively and
// holding the owner's process id as decimal text. A lock whose process no longer runs is replaced,
// so a crash never keeps Brimwell from starting; the lock is deleted only by the process it names.
class InstanceGuard {
public:
    enum class Outcome {
        acquired,       // this process holds the lock
        heldByInstance, // another running Brimwell holds it
        unavailable,    // the lock could not be written; this process runs without one
    };

    // Tells whether a process id belongs to a running Brimwell; replaceable for tests.
    using InstanceProbe = std::function<bool(qint64 pid)>;

    explicit InstanceGuard(QString lockPath = defaultLockPath(), InstanceProbe isRunningInstance = {});
    ~InstanceGuard();

    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    static QString defaultLockPath();

    Outcome acquire();
    // Deletes the lock when it still holds this process's id; anything else is left alone.
    void release();

    QString lockPath() const { return m_lockPath; }
    bool holdsLock() const { return m_holdsLock; }
    // The process named by the lock when acquire() found it held.
    std::optional<qint64> holderPid() const { return m_holderPid; }

    // The process runs and has the same command name as this one.
    static bool isRunningBrimwell(qint64 pid);
    static std::optional<qint64> readPid(const QString& path);

private:
    bool createExclusively(int* error);

    QString m_lockPath;
    InstanceProbe m_isRunningInstance;
    bool m_holdsLock = false;
    std::optional<qint64> m_holderPid;
};
