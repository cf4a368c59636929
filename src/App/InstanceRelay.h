#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QThread;

// Carries a second launch's arguments (nothing, meaning reopen, or a "brimwell:" URL) to the
// running instance over a local socket that only this user can reach. One JSON line goes each way:
// the arguments, then an acknowledgement.
//
// The running instance listens on a thread of its own and acknowledges as soon as the line is in,
// whatever its interface thread is doing (still starting, reading a large file): the second launch
// leaves at once, and the arguments reach the interface thread when it comes to them.
class InstanceRelay : public QObject {
    Q_OBJECT
public:
    explicit InstanceRelay(QString serverName, QObject* parent = nullptr);
    ~InstanceRelay() override;

    // A name private to this user and this data folder, so instances with other homes never meet.
    static QString serverNameFor(const QString& lockPath);

    // The running instance's side. Only the lock holder may call it: a socket left by a crash is
    // removed first. argumentsReceived() is emitted on this object's thread.
    bool listen();
    QString serverName() const { return m_serverName; }

    // The second launch's side: true when the running instance acknowledged the arguments.
    static bool send(const QString& serverName, const QStringList& arguments, int timeoutMs);

    static constexpr qint64 maximumMessageSize = 64 * 1024;

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    class Listener;

    QString m_serverName;
    std::unique_ptr<QThread> m_thread;
    Listener* m_listener = nullptr; // lives on m_thread
};
