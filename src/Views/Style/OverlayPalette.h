#pragma once

#include <QColor>

// Colours shared by the overlay's small views.
namespace OverlayPalette {

// The overlay's accent colour, in its variant for a dark or a light page.
inline QColor mint(bool dark) {
    return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
}

inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The colour with its own opacity multiplied by factor.
inline QColor scaledAlpha(QColor color, qreal factor) {
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

} // namespace OverlayPalette
