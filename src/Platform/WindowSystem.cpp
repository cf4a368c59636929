#include "Platform/WindowSystem.h"

#include "Platform/X11/X11WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {

WindowSystem* g_sharedOverride = nullptr;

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
    bool offersBlurBehind() override { return false; }
    void setBlurBehind(QWidget*, const QRegion&) override {}

private:
    bool m_watching = false;
};

} // namespace

WindowSystem& WindowSystem::shared() {
    if (g_sharedOverride)
        return *g_sharedOverride;
    // Kept to the end of the process: windows and controllers that use it may outlive any parent.
    static WindowSystem* instance = []() -> WindowSystem* {
        if (QGuiApplication::platformName() == u"xcb")
            return new X11WindowSystem;
        return new PlainWindowSystem;
    }();
    return *instance;
}

void WindowSystem::setShared(WindowSystem* windowSystem) {
    g_sharedOverride = windowSystem;
}
