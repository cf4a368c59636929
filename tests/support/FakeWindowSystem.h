#pragma once

#include "Platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Records what was asked of the window manager; activation goes through Qt so the offscreen
// platform moves the active window as a desktop would. Tests press the mouse with press().
class FakeWindowSystem final : public WindowSystem {
public:
    void keepAboveOnAllWorkspaces(QWidget* window) override { keptAbove.append(window); }
    void activate(QWidget* window) override {
        activated.append(window);
        window->activateWindow();
    }
    void setWatchingMousePresses(bool watching) override { m_watching = watching; }
    bool isWatchingMousePresses() const override { return m_watching; }
    QPoint cursorPosition() const override { return cursor; }
    bool offersBlurBehind() override { return blurOffered; }
    void setBlurBehind(QWidget* window, const QRegion& region) override {
        blurWindow = window;
        blurRegion = region;
    }
    std::optional<QColor> colourAround(const QRect& area) override {
        askedAround.append(area);
        return screenColour;
    }

    // A press anywhere on the desktop; delivered only while watched, as the real one is.
    void press(const QPoint& globalPosition) {
        cursor = globalPosition;
        if (m_watching)
            Q_EMIT mousePressed(globalPosition);
    }

    QList<QPointer<QWidget>> keptAbove;
    QList<QPointer<QWidget>> activated;
    QPoint cursor{10, 10};
    bool blurOffered = false;
    QPointer<QWidget> blurWindow;
    QRegion blurRegion;
    // What the screen shows around any area; none: it cannot be read.
    std::optional<QColor> screenColour;
    QList<QRect> askedAround;

private:
    bool m_watching = false;
};
