#pragma once

#include <QColor>
#include <QString>

#include <algorithm>

// The overlay's colours, each in its variant for a dark or a light page. Every page takes its
// colours from here.
namespace OverlayPalette {

// The accent.
inline QColor mint(bool dark) {
    return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
}

// The accent as the colour of a text (a tab's title, a text button): on the light glass the accent
// itself is too pale to read, so text takes a deeper mint there.
inline QColor mintText(bool dark) {
    return dark ? mint(true) : QColor(0, 102, 97);
}

// The accent as a fill behind white text (selected text) and as the colour of links on the
// desktop's own plain surfaces (menus, dialogs): deep enough for either.
inline QColor mintFill(bool dark) {
    return dark ? QColor(31, 138, 135) : QColor(0, 128, 122);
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
    QColor color = primaryText(dark);
    color.setAlphaF(float(opacity));
    return legibleText(color);
}

// Text of lesser weight (dates, counts, the footer, hints).
inline QColor secondaryText(bool dark) {
    QColor color = primaryText(dark);
    color.setAlphaF(dark ? 0.7f : 0.6f);
    return color;
}

// Placeholders of empty fields: the faintest text.
inline QColor placeholderText(bool dark) {
    return dimmedText(dark, minimumTextOpacity);
}

// The desktop's secondary label colour: tick rings, placeholders, headings.
inline QColor secondaryLabel(bool dark) {
    return dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 191);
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
// The outline of a menu opened over the panel: a clear edge against the windows around it.
inline QColor popupOutline(bool dark) {
    return dark ? QColor(150, 150, 156) : QColor(150, 150, 154);
}

// The strip under a search field, faintly lighter than the glass.
inline QColor searchFieldFill(bool dark) {
    return QColor(255, 255, 255, dark ? 23 : 46);
}

// Warnings.
inline QColor orange(bool dark) {
    return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

// Copying.
inline QColor blue(bool dark) {
    return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

// The pill of a toast or notice: solid, so that whatever lies under it (the footer's hints, a
// note's text) never shows through its words.
inline QColor toastFill(bool dark) {
    return dark ? QColor(40, 40, 44) : QColor(245, 245, 247);
}
inline QColor toastOutline(bool dark) {
    return dark ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 26);
}
inline QColor toastText(bool dark) {
    QColor color = primaryText(dark);
    color.setAlphaF(0.9f);
    return color;
}

// The colour at the given opacity, 0 to 1.
inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(std::clamp(alpha, qreal(0), qreal(1))));
    return color;
}

// The colour with its own opacity multiplied by factor.
inline QColor scaledAlpha(QColor color, qreal factor) {
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

// The colour as a style sheet writes it: "rgba(r, g, b, opacity)".
inline QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// The colour amount of the way from one to the other (0: from, 1: to), opacity included.
inline QColor mix(const QColor& from, const QColor& to, qreal amount) {
    const auto along = [amount](float a, float b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(along(from.redF(), to.redF()), along(from.greenF(), to.greenF()),
                            along(from.blueF(), to.blueF()), along(from.alphaF(), to.alphaF()));
}

} // namespace OverlayPalette
