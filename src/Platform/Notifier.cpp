/*
 * Sends a desktop notice through the session bus's notification service without waiting for its
 * answer. The tray icon's balloon is used instead when the bus is not connected or the call comes
 * back with an error. The watcher is parented to this object and deleted after the answer arrives,
 * so the fallback runs later on this object's thread.
 */
#include "Platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::notify(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        showInTray(title, body);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // No sound: the notice only tells where the text went.
    const QVariantMap hints{{QStringLiteral("suppress-sound"), true}};
    // Notify takes these arguments in this order: application name, 0 so that no earlier notice is
    // replaced, icon name, summary, body, no actions, hints, and -1 so that the server picks the
    // timeout.
    call << QStringLiteral("Brimwell") << uint(0) << QStringLiteral("brimwell") << title << body
         << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, body] {
        watcher->deleteLater();
        if (QDBusPendingReply<uint>(*watcher).isError())
            showInTray(title, body);
    });
}

void DesktopNotifier::showInTray(const QString& title, const QString& body) {
    if (m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages())
        m_tray->showMessage(title, body, QSystemTrayIcon::Information);
}
