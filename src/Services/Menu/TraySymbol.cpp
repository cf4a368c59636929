/*
 * Picks a colour for the tray symbol's stroke and paints the symbol in it. The two-argument
 * strokeFor uses strokeOn when the tray colour is known and the desktop's window-text colour when
 * it is not. strokeOn compares the contrast of the palette's light and dark text against the tray
 * colour. icon then draws the named symbol at each listed size, with or without a halo whose
 * colour haloFor takes from the stroke.
 */
#include "Services/Menu/TraySymbol.h"

#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace TraySymbol {

namespace {
const QString symbolName = QStringLiteral("note.text");
constexpr int sizes[] = {16, 22, 24, 32, 48};
} // namespace

namespace {
// Relative luminance of sRGB channels in 0 to 1: each channel is linearised and then weighted, so
// white gives 1 and black gives 0.
double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}
} // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 offset keeps the ratio finite on black: white against black gives 1.05 / 0.05 = 21,
    // and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor strokeOn(const QColor& trayBackground) {
    const QColor light = OverlayPalette::primaryText(true);
    const QColor dark = OverlayPalette::primaryText(false);
    // On a tie the light stroke wins.
    return contrast(light, trayBackground) >= contrast(dark, trayBackground) ? light : dark;
}

QColor strokeFor(const QPalette& desktop) {
    QColor stroke = desktop.color(QPalette::Active, QPalette::WindowText);
    stroke.setAlpha(255);
    return stroke;
}

QColor strokeFor(const std::optional<QColor>& trayBackground, const QPalette& desktop) {
    return trayBackground ? strokeOn(*trayBackground) : strokeFor(desktop);
}

QColor haloFor(const QColor& stroke) {
    return OverlayPalette::trayHalo(stroke.lightness() < 128);
}

QIcon icon(const QColor& stroke, Halo around) {
    QIcon result;
    for (int size : sizes) {
        const QPixmap symbol = Symbols::pixmap(symbolName, stroke, size);
        // A size the symbol cannot be drawn at is left out of the icon, so the icon may hold fewer
        // than five pixmaps.
        if (symbol.isNull())
            continue;
        if (around == Halo::none) {
            result.addPixmap(symbol);
            continue;
        }
        // The halo: the symbol a pixel out in every direction, in one flat colour under the stroke.
        QPixmap halo(size, size);
        halo.fill(Qt::transparent);
        QPainter haloPainter(&halo);
        // The stamped copies reach 2 px out at sizes 32 and 48 and 1 px at 16, 22 and 24.
        const int reach = size >= 32 ? 2 : 1;
        for (int dx = -reach; dx <= reach; ++dx) {
            for (int dy = -reach; dy <= reach; ++dy)
                haloPainter.drawPixmap(dx, dy, symbol);
        }
        // SourceIn keeps the stamped copies' alpha but replaces their colour, so the spread shape
        // becomes one flat halo colour under the symbol painted next.
        haloPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        haloPainter.fillRect(halo.rect(), haloFor(stroke));
        haloPainter.end();

        QPixmap pixmap = halo;
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, symbol);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace TraySymbol
