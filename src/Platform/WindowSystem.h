#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRegion>

#include <memory>
#include <optional>

class QImage;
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
    // Whether a compositing window manager blurs what lies behind a window that asks for it
    // (KWin does; most do not). Asked again on each show, as compositors come and go.
    virtual bool offersBlurBehind() = 0;
    // Asks for blur behind this region of the window (window coordinates); an empty region
    // withdraws the request.
    virtual void setBlurBehind(QWidget* window, const QRegion& region) = 0;

    // The colour the screen shows in a thin ring just around this area (global coordinates): the
    // tray's own background around the tray icon. None where the screen cannot be read.
    virtual std::optional<QColor> colourAround(const QRect& area) = 0;

    // The colour most of a ring of pixels shows: the ring of margin pixels around inner in image
    // (image coordinates), by the median of their lightness, so a neighbouring icon or an edge
    // does not decide it. None when the ring holds no pixel of the image.
    static std::optional<QColor> ringColour(const QImage& image, const QRect& inner, int margin);

    // The X11 implementation under X11 (XWayland included), a plain Qt one elsewhere.
    static std::unique_ptr<WindowSystem> create();

Q_SIGNALS:
    void mousePressed(const QPoint& globalPosition);
};
