#include "Platform/StorageNotices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

StorageNotices::StorageNotices(QObject* parent) : QObject(parent) {}

StorageNotices::~StorageNotices() = default;

StorageNotices& StorageNotices::shared() {
    // Kept for the life of the process, like the stores that report to it.
    static StorageNotices* instance = new StorageNotices;
    return *instance;
}

void StorageNotices::report(const QString& cause, const QString& message) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread()) {
        shared().add(cause, message);
        return;
    }
    QMetaObject::invokeMethod(
        application, [cause, message] { shared().add(cause, message); }, Qt::QueuedConnection);
}

QStringList StorageNotices::takePending() {
    return std::exchange(m_pending, {});
}

void StorageNotices::add(const QString& cause, const QString& message) {
    if (m_causes.contains(cause))
        return;
    m_causes.append(cause);
    m_pending.append(message);
    Q_EMIT reported(message);
}
