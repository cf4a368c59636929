/*
 * Passes a second launch's arguments to the running instance. The running side's Listener lives on
 * a thread of its own, owns the QLocalServer, reads one JSON line per connection, replies with the
 * acknowledgement and emits the arguments, which reach InstanceRelay queued. send() retries
 * connecting until its deadline, then waits for that reply. The destructor deletes the Listener on
 * its own thread before stopping the thread.
 */
#include "App/InstanceRelay.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

namespace {

// Each accepted socket is aborted this long after it is accepted, whether or not its message is
// complete.
constexpr int peerTimeoutMs = 2000;
// send() compares the reply byte for byte with this text, newline included, so both sides must use
// exactly this.
const QByteArray acknowledgement = QByteArrayLiteral("{\"ok\":true}\n");

// For example ("a", "b") becomes {"arguments":["a","b"]} plus a newline; the compact form keeps
// the message on one line for readLine.
QByteArray encode(const QStringList& arguments) {
    QJsonObject message{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// The whole message is rejected if it is not a JSON object, has no array under "arguments", or has
// any element that is not a string; an empty array gives an empty list.
std::optional<QStringList> decode(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("arguments"));
    if (!value.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        arguments.append(item.toString());
    }
    return arguments;
}

} // namespace

// The server side, on the relay's thread: everything it touches is touched there only.
class InstanceRelay::Listener : public QObject {
    Q_OBJECT
public:
    bool listen(const QString& serverName) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::handleConnection);
        // Removes a socket left behind by a crashed holder, which would otherwise make listen()
        // fail.
        QLocalServer::removeServer(serverName);
        if (!m_server->listen(serverName)) {
            qCWarning(lcInstance) << "Cannot listen for second launches:" << m_server->errorString();
            return false;
        }
        return true;
    }

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    void handleConnection() {
        // Drains every pending connection, since one newConnection signal can cover several.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            // A peer that never finishes its message is dropped.
            QTimer::singleShot(peerTimeoutMs, socket, [socket] { socket->abort(); });
            // Reads data that arrived before readyRead was connected, which would otherwise wait
            // for more input.
            if (socket->bytesAvailable() > 0)
                readFrom(socket);
        }
    }

    void readFrom(QLocalSocket* socket) {
        // Until a whole line has arrived, only the buffered size is checked. Over
        // maximumMessageSize bytes with no newline aborts the peer.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maximumMessageSize) {
                qCWarning(lcInstance) << "Dropping an oversized message from a second launch";
                socket->abort();
            }
            return;
        }
        const QByteArray line = socket->readLine(maximumMessageSize + 1);
        const std::optional<QStringList> arguments = decode(line.trimmed());
        if (!arguments) {
            qCWarning(lcInstance) << "Ignoring an unreadable message from a second launch";
            socket->abort();
            return;
        }
        // The reply goes out before the signal, so the second launch never waits on the interface
        // thread.
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT argumentsReceived(*arguments);
    }

    QLocalServer* m_server = nullptr;
};

InstanceRelay::InstanceRelay(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)) {}

InstanceRelay::~InstanceRelay() {
    if (!m_thread)
        return;
    // Closed and deleted on its own thread, which then ends.
    QMetaObject::invokeMethod(m_listener, [listener = m_listener] {
        // Deleting the listener also deletes its server, a child, on the thread that owns it.
        delete listener;
        QThread::currentThread()->quit();
    });
    // Blocks until that thread has run the deletion and left its event loop.
    m_thread->wait();
}

QString InstanceRelay::serverNameFor(const QString& lockPath) {
    // The first 16 hex digits of the SHA-256 of the lock path, so each data folder gets its own
    // name.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The runtime folder belongs to this user alone, so no one else can stand in for the instance.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    // Otherwise a plain name carrying the user id and the digest is used.
    if (!runtime.isEmpty() && runtimeInfo.isDir() && runtimeInfo.ownerId() == ::getuid())
        return QDir(runtime).filePath(QStringLiteral("brimwell-%1.socket").arg(digest));
    return QStringLiteral("brimwell-%1-%2").arg(::getuid()).arg(digest);
}

bool InstanceRelay::listen() {
    if (m_thread)
        return false;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Instance relay"));
    m_listener = new Listener;
    // Moved before listen() runs, so the server it creates belongs to the relay thread.
    m_listener->moveToThread(m_thread.get());
    // Emitted there, delivered here.
    connect(m_listener, &Listener::argumentsReceived, this, &InstanceRelay::argumentsReceived);
    m_thread->start();
    bool listening = false;
    // The blocking call waits for listen() on the relay thread, which keeps the reference to the
    // local listening valid.
    QMetaObject::invokeMethod(
        m_listener, [this, &listening] { listening = m_listener->listen(m_serverName); },
        Qt::BlockingQueuedConnection);
    return listening;
}

bool InstanceRelay::send(const QString& serverName, const QStringList& arguments, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The running instance may still be starting and not listen yet.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        // Each wait gets the time left, at least 1 ms, so it never becomes -1, which Qt treats as
        // no timeout.
        if (!socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // A failed connection, such as nothing listening yet, is retried every 50 ms until the
            // deadline.
            QThread::msleep(50);
            continue;
        }
        socket.write(encode(arguments));
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                return false;
        }
        return socket.readLine(1024) == acknowledgement;
    }
    return false;
}

#include "InstanceRelay.moc"
