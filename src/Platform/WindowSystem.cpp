#include "Platform/WindowSystem.h"

#include "Platform/X11/X11WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {

// Without X11 there are no window states to set and no desktop-wide clicks to watch.
class PlainWindowSystem final : public WindowSystem {
public:
    void keepAboveOnAllWorkspaces(QWidget*) override {}
    void activate(QWidget* window) override {
        window->raise();
        window->activateWindow();
    }
    void setWatchingMousePresses(bool watching) override { m_watching = watching; }
    bool isWatchingMousePresses() const override { return m_watching; }
    QPoint cursorPosition() const override { return QCursor::pos(); }

private:
    bool m_watching = false;
};

} // namespace

std::unique_ptr<WindowSystem> WindowSystem::create() {
    if (QGuiApplication::platformName() == u"xcb")
        return std::make_unique<X11WindowSystem>();
    return std::make_unique<PlainWindowSystem>();
}
