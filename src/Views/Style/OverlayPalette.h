#pragma once

#include <QColor>
#include <QString>

#include <algorithm>

// Every colour Brimwell draws with, each in its variant for a dark or a light page where the two
// differ. No other file writes a colour as numbers (scripts/check-layers fails when one does): a
// widget takes a role from here, at most at an opacity of its own.
namespace OverlayPalette {

// The colour at the given opacity, 0 to 1.
inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(std::clamp(alpha, qreal(0), qreal(1))));
    return color;
}

// The colour at an opacity of alpha out of 255, as QColor(r, g, b, alpha) makes it.
inline QColor withAlpha255(QColor color, int alpha) {
    color.setAlpha(std::clamp(alpha, 0, 255));
    return color;
}

// The colour with its own opacity multiplied by factor.
inline QColor scaledAlpha(QColor color, qreal factor) {
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

// The colour as a style sheet writes it: "rgba(r, g, b, opacity)". Qt reads a fractional opacity
// times 255 cut short (0.588 as 149, not 150), so an opacity that is a whole step out of 255 is
// written as that step, which it reads exactly; any other, and the step 1 (which "1" would make
// opaque), is written as a fraction.
inline QString css(const QColor& color) {
    const int step = color.alpha();
    const bool wholeStep = step != 1 && color.rgba64().alpha() == step * 257;
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(wholeStep ? QString::number(step) : QString::number(color.alphaF(), 'f', 3));
}

// The colour amount of the way from one to the other (0: from, 1: to), opacity included.
inline QColor mix(const QColor& from, const QColor& to, qreal amount) {
    const auto along = [amount](float a, float b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(along(from.redF(), to.redF()), along(from.greenF(), to.greenF()),
                            along(from.blueF(), to.blueF()), along(from.alphaF(), to.alphaF()));
}

// ---- The accent ----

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

// The ring around the control that has the keyboard (and the outline of the row the keys act on):
// the accent where it stands out of the dark glass, a deep mint on the light one, so that it keeps
// 3:1 against the glass over any window behind it (tst_GlassContrast).
inline QColor focusRing(bool dark) {
    return dark ? mint(true) : QColor(0, 92, 88);
}

// ---- Texts ----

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

// Primary text a little softened (0.85): a note shown read-only, the toolbar's symbols on the dark
// glass.
inline QColor softText(bool dark) {
    return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
}

// The words beside a setting or a shortcut.
inline QColor labelText(bool dark) {
    return dark ? withAlpha(primaryText(true), 0.95) : primaryText(false);
}

// The desktop's label grey, opaque: the glyph of a picture not loaded yet.
inline QColor labelGrey() {
    return QColor(60, 60, 67);
}

// The desktop's secondary label colour: tick rings, placeholders, headings.
inline QColor secondaryLabel(bool dark) {
    return dark ? QColor(235, 235, 245, 153) : withAlpha255(labelGrey(), 191);
}

// The desktop's neutral grey, opaque or at an opacity (0 to 1): the settings page's outlines,
// dividers and boxes.
inline QColor systemGrey() {
    return QColor(142, 142, 147);
}
inline QColor systemGrey(qreal alpha) {
    return withAlpha(systemGrey(), alpha);
}

// System grey at 0.3: the wash of a picture not loaded yet, the outline of a toolbar hint.
inline QColor faintGrey() {
    return withAlpha255(systemGrey(), qRound(0.3 * 255));
}

// A warning in words on the glass (a shortcut that cannot be recorded).
inline QColor warningText(bool dark) {
    return dark ? QColor(255, 200, 90) : QColor(168, 84, 0);
}

// ---- Signal colours ----

// Pinning, deleting and finishing. The screenshot page pins and reveals its swipes in the light
// variants on either page.
inline QColor yellow(bool dark) {
    return dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00);
}
inline QColor red(bool dark) {
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}
inline QColor green(bool dark) {
    return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
}

// Warnings.
inline QColor orange(bool dark) {
    return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

// Copying.
inline QColor blue(bool dark) {
    return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

// ---- Glass and chrome ----

// The glass's material under its tint, at the opacity GlassAppearance gives it.
inline QColor glassMaterial(bool dark) {
    return dark ? QColor(22, 22, 26) : QColor(246, 246, 248);
}

// The opaque material of the light glass when transparency is reduced.
inline QColor titlebarMaterial() {
    return QColor(236, 236, 236);
}

// The tint over the material, at the opacity the user chose.
inline QColor glassTint(bool dark) {
    return dark ? QColor(Qt::black) : QColor(Qt::white);
}

// The layer a page may lay between material and tint.
inline QColor glassOverlayLayer(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.10f) : QColor::fromRgbF(0, 0, 0, 0.08f);
}

// The faint rim that makes the glass read as an edge on any background.
inline QColor glassRim(bool dark) {
    return dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 22);
}

// The colour of every shadow; its opacity is the shadow's own.
inline QColor shadow() {
    return QColor(Qt::black);
}

// Black at 0.9: the screenshot preview's page, a toolbar hint's bubble on the dark glass.
inline QColor backdrop() {
    return QColor(0, 0, 0, qRound(0.9 * 255));
}

// The toolbar's symbols.
inline QColor toolbarIcon(bool dark) {
    return dark ? softText(true) : primaryText(false);
}

// A toolbar hint: the soft shadow under its bubble, and the bubble.
inline QColor hintBubbleShadow() {
    return withAlpha255(shadow(), 18);
}
inline QColor hintBubbleFill(bool dark) {
    return dark ? backdrop() : QColor(255, 255, 255, qRound(0.95 * 255));
}

// The tint behind a flat symbol button under the pointer, until its page gives another.
inline QColor flatButtonTint() {
    return QColor(128, 128, 128);
}

// The handle of a thin scroll bar, at rest or under the pointer.
inline QColor scrollHandle(bool hovered) {
    return QColor(128, 128, 128, hovered ? 210 : 150);
}

// The line between a page's header or list and what follows it.
inline QColor pageDivider(bool dark) {
    return withAlpha(primaryText(dark), dark ? 0.2 : 0.15);
}

// The line above the notes page's footer.
inline QColor footerDivider() {
    return QColor(128, 128, 128, 51);
}

// The outline of a menu opened over the panel: a clear edge against the windows around it.
inline QColor popupOutline(bool dark) {
    return dark ? QColor(150, 150, 156) : QColor(150, 150, 154);
}

// The strip under a search field, faintly lighter than the glass.
inline QColor searchFieldFill(bool dark) {
    return QColor(255, 255, 255, dark ? 23 : 46);
}

// ---- Cards ----

// The fill of a card on the glass; its opacity is the card's.
inline QColor cardFill() {
    return QColor(Qt::white);
}

// The base under a clipboard card, opaque enough that a window behind never shows through its text.
inline QColor clipboardCardBase(bool dark) {
    return dark ? QColor(28, 28, 30, 190) : QColor(248, 248, 250, 200);
}

// The card of the note being written, its outline, and the symbol of its copy button.
inline QColor draftCardFill(bool dark) {
    return dark ? QColor(0, 0, 0, qRound(0.1 * 255)) : QColor(255, 255, 255, qRound(0.08 * 255));
}
inline QColor draftCardOutline() {
    return withAlpha255(shadow(), qRound(0.18 * 255));
}
inline QColor copySymbol(bool dark) {
    return dark ? QColor(255, 255, 255, qRound(0.7 * 255)) : withAlpha255(labelGrey(), 153);
}

// A screenshot card: its nearly invisible fill, so that the whole card is one surface under the
// pointer; the frame showing where a picture of another shape leaves room; the pin's badge.
inline QColor screenshotCardFill(bool dark) {
    return dark ? QColor(0, 0, 0, 3) : QColor(255, 255, 255, 3);
}
inline QColor thumbnailFrame(bool dark) {
    return dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10);
}
inline QColor pinBadge() {
    return withAlpha255(shadow(), 128);
}

// The time under a screenshot in its preview.
inline QColor previewCaption() {
    return QColor(255, 255, 255, qRound(255 * 0.6));
}

// ---- Toasts and notices ----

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

// The amber capsule of a storage notice: something needs the user's eye, nothing is broken in
// front of them. Its fill, outline and words.
inline QColor noticeFill(bool dark) {
    return dark ? QColor(120, 80, 10, 220) : QColor(255, 214, 140, 235);
}
inline QColor noticeOutline(bool dark) {
    return dark ? QColor(255, 200, 90, 160) : QColor(190, 120, 20, 160);
}
inline QColor noticeText(bool dark) {
    return dark ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 220);
}

// ---- Settings controls ----

// A slider's knob and its outline.
inline QColor sliderKnob() {
    return QColor(Qt::white);
}
inline QColor sliderKnobOutline() {
    return withAlpha(shadow(), 0.25);
}

// The list a picker opens, and the words of its chosen item on the accent.
inline QColor pickerMenu(bool dark) {
    return dark ? QColor(0x2c, 0x2c, 0x2e) : QColor(0xf2, 0xf2, 0xf7);
}
inline QColor pickerSelectionText() {
    return QColor(Qt::black);
}

// The tick beside a storage location that works.
inline QColor storageReadyTick() {
    return QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.8f);
}

// ---- Voice ----

// The orb's glow.
inline QColor orbTeal(bool dark) {
    return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
}

// The orb while dictation cannot be had: a neutral grey in place of the accent, which would say
// it is ready.
inline QColor orbUnavailable(bool dark) {
    return dark ? QColor(142, 142, 147) : QColor(128, 128, 133);
}

// A dictation error: a red that keeps its contrast over the glass and a busy window behind it.
inline QColor voiceError(bool dark) {
    return dark ? QColor(255, 125, 115) : QColor(200, 16, 32, 235);
}

// ---- The welcome window (always dark) ----

// Its glass, and the glass's rim. Nearly opaque: its small texts are read over whatever window
// lies behind, and no blur softens it on most desktops.
inline QColor welcomeGlass() {
    return QColor(34, 36, 40, 250);
}
inline QColor welcomeGlassRim() {
    return QColor(255, 255, 255, 30);
}
// Its title and button words, and its lesser text.
inline QColor welcomeText() {
    return QColor(0xF2, 0xF2, 0xF2);
}
inline QColor welcomeSecondaryText() {
    return QColor(235, 235, 245, 160);
}
// Its button: the light accent at rest and under the pointer. Its focus ring is the dark panel's.
inline QColor welcomeButton() {
    return withAlpha255(mint(false), 56);
}
inline QColor welcomeButtonHover() {
    return withAlpha255(mint(false), 84);
}

// ---- Menus and dialogs: the desktop palette of the panel's plain widgets ----

inline QColor menuWindow(bool dark) {
    return dark ? QColor(43, 43, 46) : QColor(242, 242, 244);
}
inline QColor menuText(bool dark) {
    return dark ? QColor(240, 240, 242) : QColor(20, 20, 22);
}
// The field a text is typed in, and the second colour of alternating rows.
inline QColor menuBase(bool dark) {
    return dark ? QColor(30, 30, 33) : QColor(Qt::white);
}
inline QColor menuAlternateBase(bool dark) {
    return dark ? QColor(38, 38, 41) : QColor(247, 247, 249);
}
inline QColor menuButton(bool dark) {
    return dark ? QColor(58, 58, 62) : QColor(230, 230, 233);
}
inline QColor menuToolTip(bool dark) {
    return dark ? QColor(28, 28, 30) : QColor(Qt::white);
}
// Disabled words, and a disabled selection.
inline QColor menuDisabledText(bool dark) {
    return dark ? QColor(128, 128, 132) : QColor(150, 150, 154);
}
inline QColor menuDisabledHighlight(bool dark) {
    return dark ? QColor(70, 70, 74) : QColor(200, 200, 204);
}
// The bevels a desktop style draws, lightest to darkest.
inline QColor menuLight(bool dark) {
    return dark ? QColor(80, 80, 86) : QColor(Qt::white);
}
inline QColor menuMidlight(bool dark) {
    return dark ? QColor(66, 66, 71) : QColor(236, 236, 238);
}
inline QColor menuMid(bool dark) {
    return dark ? QColor(52, 52, 56) : QColor(190, 190, 194);
}
inline QColor menuDark(bool dark) {
    return dark ? QColor(22, 22, 24) : QColor(160, 160, 164);
}

// ---- The tray ----

// The halo round the tray symbol: white round a dark stroke, black round a light one.
inline QColor trayHalo(bool aroundDarkStroke) {
    return withAlpha(aroundDarkStroke ? QColor(Qt::white) : QColor(Qt::black), 0.55);
}

} // namespace OverlayPalette
