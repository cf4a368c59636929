#include "Platform/StorageNotices.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// Whether any cause was ever reported: until then a write has nothing to clear, and the many
// writes of a healthy disk post nothing to the main thread.
std::atomic_bool g_anyReported{false};

// Runs on the main thread: now when called there, else queued in the order of the calls.
template <typename Action> void onMainThread(Action action) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread()) {
        action();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(action), Qt::QueuedConnection);
}

} // namespace

StorageNotices::StorageNotices(QObject* parent) : QObject(parent) {}

StorageNotices::~StorageNotices() = default;

StorageNotices& StorageNotices::shared() {
    // Kept for the life of the process, like the stores that report to it.
    static StorageNotices* instance = new StorageNotices;
    return *instance;
}

void StorageNotices::report(const QString& cause, const QString& message) {
    report(cause, message, Topic());
}

void StorageNotices::report(const QString& cause, const QString& message, const Topic& topic) {
    g_anyReported = true;
    onMainThread([cause, message, topic] { shared().add(cause, message, topic); });
}

void StorageNotices::written(const QString& path) {
    if (!g_anyReported)
        return;
    onMainThread([path] { shared().clear(path); });
}

void StorageNotices::retell(const QString& path) {
    if (!path.isEmpty())
        written(path);
}

QStringList StorageNotices::pending() const {
    QStringList messages;
    for (const Notice& notice : m_pending)
        messages.append(notice.message);
    return messages;
}

QStringList StorageNotices::takePending() {
    QStringList messages = pending();
    m_pending.clear();
    return messages;
}

void StorageNotices::add(const QString& cause, const QString& message) {
    add(cause, message, Topic());
}

void StorageNotices::add(const QString& cause, const QString& message, const Topic& topic) {
    if (m_causes.contains(cause))
        return;
    m_causes.append(cause);
    // The same sentence still waiting to be seen says nothing more.
    if (pending().contains(message))
        return;
    if (!topic.name.isEmpty()) {
        const auto onTopic = [&topic](const Notice& notice) { return notice.topic.name == topic.name; };
        if (topic.yields && std::any_of(m_pending.cbegin(), m_pending.cend(), onTopic))
            return;
        m_pending.removeIf(onTopic);
    }
    m_pending.append({message, topic});
    Q_EMIT reported(message);
}

void StorageNotices::clear(const QString& path) {
    const QString suffix = u':' + path;
    m_causes.removeIf([&suffix](const QString& cause) { return cause.endsWith(suffix); });
}
