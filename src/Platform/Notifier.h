#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QSystemTrayIcon>

// Desktop notices: a title and a line of text shown by the desktop, outside Brimwell's windows.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Returns at once; the notice is shown when and if the desktop can.
    virtual void notify(const QString& title, const QString& body) = 0;
};

// The freedesktop notification service over the session bus (org.freedesktop.Notifications),
// called without waiting for its answer. When the service is missing or refuses, the tray icon
// shows the notice as a balloon message; without either, nothing is shown.
class DesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    void setFallbackTrayIcon(QSystemTrayIcon* tray) { m_tray = tray; }

    void notify(const QString& title, const QString& body) override;

private:
    void showInTray(const QString& title, const QString& body);

    QPointer<QSystemTrayIcon> m_tray;
};
