#pragma once

#include <QColor>

// Colours shared by the overlay's small views, each in its variant for a dark or a light page.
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

// Texts on the glass. The glass is opaque enough (GlassAppearance) that, over any window behind
// it, primary text keeps a contrast of at least 4.5:1 and secondary text (footer, previews, hints,
// pills, finished tasks, placeholders) at least 3:1; tst_GlassContrast measures both.
inline QColor primaryText(bool dark) {
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

// The faintest a text in the primary colour may be and still read as secondary text.
inline constexpr qreal minimumTextOpacity = 0.55;

// The text colour, made no fainter than minimumTextOpacity.
inline QColor legibleText(QColor color) {
    if (color.alphaF() < minimumTextOpacity)
        color.setAlphaF(float(minimumTextOpacity));
    return color;
}

// Primary text at the opacity a page asks for, never fainter than secondary text may be.
inline QColor dimmedText(bool dark, qreal opacity) {
    return legibleText(withAlpha(primaryText(dark), opacity));
}

// Text of lesser weight: dates, counts, the footer, hints.
inline QColor secondaryText(bool dark) {
    return withAlpha(primaryText(dark), dark ? 0.7 : 0.6);
}

// Placeholders of empty fields: the faintest text.
inline QColor placeholderText(bool dark) {
    return dimmedText(dark, minimumTextOpacity);
}

// The desktop's secondary label colour (symbols and headings beside texts).
inline QColor secondaryLabel(bool dark) {
    return dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 191);
}

} // namespace OverlayPalette
