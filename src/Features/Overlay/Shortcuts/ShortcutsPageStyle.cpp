/*
 * Derives the page's colours from the overlay palette for one scheme. Most of them are the primary
 * text colour at a lower alpha, and the badge is tinted a little stronger on dark (0.15 fill, 0.2
 * outline) than on light (0.1, 0.15). The fonts are built anew on each call and set only pixel
 * size, weight, and the headings' upper case with 1 px letter spacing.
 */
#include "Features/Overlay/Shortcuts/ShortcutsPageStyle.h"

#include "Views/Style/OverlayPalette.h"

#include <QFontDatabase>

using OverlayPalette::withAlpha;

ShortcutsPageStyle::ShortcutsPageStyle(bool dark)
    : dark(dark), primaryText(OverlayPalette::primaryText(dark)), subtitle(withAlpha(primaryText, 0.65)),
      divider(OverlayPalette::pageDivider(dark)), sectionTitle(withAlpha(primaryText, 0.7)),
      badgeFill(withAlpha(primaryText, dark ? 0.15 : 0.1)),
      badgeOutline(withAlpha(primaryText, dark ? 0.2 : 0.15)), badgeText(primaryText),
      label(OverlayPalette::labelText(dark)), notice(OverlayPalette::warningText(dark)),
      accent(OverlayPalette::mint(dark)) {}

QFont ShortcutsPageStyle::sectionTitleFont() {
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return font;
}

QFont ShortcutsPageStyle::badgeFont() {
    // Badges use the system's fixed-width font, so the characters of a chord keep even widths;
    // only its size and weight change.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont ShortcutsPageStyle::labelFont() {
    QFont font;
    font.setPixelSize(13);
    return font;
}

QFont ShortcutsPageStyle::noticeFont() {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}
