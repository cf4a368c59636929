/*
 * Picks the window-system backend by Qt's platform name and gives a fallback built on plain Qt
 * calls alone. It also holds a shared helper that finds the median-lightness colour of a ring of
 * pixels around a rectangle.
 */
#include "Platform/WindowSystem.h"

#include "Platform/X11/X11WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace {

// Without X11 there are no window states to set and no desktop-wide clicks to watch.
class PlainWindowSystem final : public WindowSystem {
public:
    void keepAboveOnAllWorkspaces(QWidget*) override {}
    void activate(QWidget* window) override {
        window->raise();
        window->activateWindow();
    }
    // Only records the flag: nothing in this class emits mousePressed, so turning watching on has
    // no effect here.
    void setWatchingMousePresses(bool watching) override { m_watching = watching; }
    bool isWatchingMousePresses() const override { return m_watching; }
    QPoint cursorPosition() const override { return QCursor::pos(); }
    bool offersBlurBehind() override { return false; }
    void setBlurBehind(QWidget*, const QRegion&) override {}
    // Other display servers do not let a client read the screen.
    std::optional<QColor> colourAround(const QRect&) override { return std::nullopt; }

private:
    bool m_watching = false;
};

} // namespace

std::unique_ptr<WindowSystem> WindowSystem::create() {
    if (QGuiApplication::platformName() == u"xcb")
        return std::make_unique<X11WindowSystem>();
    return std::make_unique<PlainWindowSystem>();
}

std::optional<QColor> WindowSystem::ringColour(const QImage& image, const QRect& inner, int margin) {
    // Clipping to the image keeps pixelColor in range, so a ring partly off the image still uses
    // the pixels it has.
    const QRect outer = inner.adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    QList<QColor> ring;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(x, y))
                ring.append(image.pixelColor(x, y));
        }
    }
    if (ring.isEmpty())
        return std::nullopt;
    // nth_element puts the element of median lightness at middle: 8 ring pixels give index 4, the
    // upper of the two middle ones. The alpha is then forced opaque.
    const auto middle = ring.begin() + ring.size() / 2;
    std::nth_element(ring.begin(), middle, ring.end(),
                     [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    QColor colour = *middle;
    colour.setAlpha(255);
    return colour;
}
