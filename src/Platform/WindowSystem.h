#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QWidget;

// What Brimwell asks of the desktop's window manager for its floating windows: keep them above
// other windows and on every workspace, give them the keyboard, and tell when the user clicks
// anywhere on the desktop. X11 does this through EWMH and XInput; tests use a fake.
class WindowSystem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Above other windows, on every workspace, left out of the taskbar and the pager. Call it once
    // the native window exists and again after it is shown (the window manager owns the states of
    // a mapped window).
    virtual void keepAboveOnAllWorkspaces(QWidget* window) = 0;
    // Raises the window and asks the window manager to give it the keyboard.
    virtual void activate(QWidget* window) = 0;
    // While on, every left or right button press anywhere on the desktop emits mousePressed.
    virtual void setWatchingMousePresses(bool watching) = 0;
    virtual bool isWatchingMousePresses() const = 0;
    virtual QPoint cursorPosition() const = 0;

    // The X11 implementation under X11 (XWayland included), a plain Qt one elsewhere.
    static std::unique_ptr<WindowSystem> create();

Q_SIGNALS:
    void mousePressed(const QPoint& globalPosition);
};
