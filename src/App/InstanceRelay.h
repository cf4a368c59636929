#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Carries a second launch's arguments (nothing, meaning reopen, or a "brimwell:" URL) to the
// running instance over a local socket that only this user can reach. One JSON line goes each way:
// the arguments, then an acknowledgement.
class InstanceRelay : public QObject {
    Q_OBJECT
public:
    explicit InstanceRelay(QString serverName, QObject* parent = nullptr);
    ~InstanceRelay() override;

    // A name private to this user and this data folder, so instances with other homes never meet.
    static QString serverNameFor(const QString& lockPath);

    // The running instance's side. Only the lock holder may call it: a socket left by a crash is
    // removed first.
    bool listen();
    QString serverName() const { return m_serverName; }

    // The second launch's side: true when the running instance acknowledged the arguments.
    static bool send(const QString& serverName, const QStringList& arguments, int timeoutMs);

    static constexpr qint64 maximumMessageSize = 64 * 1024;

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    void handleConnection();
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
