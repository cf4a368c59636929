/*
 * Builds the QPalette for the panel's plain widgets, such as menus, tooltips and dialogs, from the
 * menu colours and the accent in OverlayPalette. It makes one palette for each appearance.
 */
#include "Views/Style/PanelPalette.h"

#include "Views/Style/OverlayPalette.h"

namespace PanelPalette {

using namespace OverlayPalette;

QPalette forAppearance(bool dark) {
    const QColor window = menuWindow(dark);
    const QColor text = menuText(dark);
    const QColor base = menuBase(dark);
    const QColor button = menuButton(dark);
    const QColor accent = mintFill(dark);
    const QColor disabled = menuDisabledText(dark);

    // The two-colour constructor fills every role in every group from button and window. Each
    // setColor without a group then overwrites its role in all groups at once. The disabled
    // overrides therefore must come after these calls, or the enabled colours would replace them.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, menuAlternateBase(dark));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, menuToolTip(dark));
    palette.setColor(QPalette::ToolTipText, text);
    // Placeholder text is the text colour at 0.55, matching minimumTextOpacity.
    palette.setColor(QPalette::PlaceholderText, withAlpha(text, 0.55));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Links on dark menus take the bright accent; on light ones they take the deeper fill, the
    // same colour as the highlight.
    const QColor link = dark ? mint(true) : mintFill(false);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
    palette.setColor(QPalette::Light, menuLight(dark));
    palette.setColor(QPalette::Midlight, menuMidlight(dark));
    palette.setColor(QPalette::Mid, menuMid(dark));
    palette.setColor(QPalette::Dark, menuDark(dark));
    palette.setColor(QPalette::Shadow, shadow());
    // Only the three text roles dim when disabled, and the highlight follows next. Every other
    // role keeps its all-group colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, menuDisabledHighlight(dark));
    return palette;
}

} // namespace PanelPalette
