#pragma once

#include <QColor>

// The overlay's colours, each in its variant for a dark or a light page. Every page takes its
// colours from here.
namespace OverlayPalette {

// The accent.
inline QColor mint(bool dark) {
    return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
}

// Text, and text of lesser weight (dates, counts, hints).
inline QColor primaryText(bool dark) {
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}
inline QColor secondaryText(bool dark) {
    QColor color = primaryText(dark);
    color.setAlphaF(dark ? 0.7f : 0.6f);
    return color;
}
// The desktop's secondary label colour: tick rings, placeholders, headings.
inline QColor secondaryLabel(bool dark) {
    return dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
}

// Pinning, deleting and finishing.
inline QColor yellow(bool dark) {
    return dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00);
}
inline QColor red(bool dark) {
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}
inline QColor green(bool dark) {
    return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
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
