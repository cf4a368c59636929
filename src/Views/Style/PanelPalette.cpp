#include "Views/Style/PanelPalette.h"

#include "Views/Style/OverlayPalette.h"

namespace PanelPalette {

using OverlayPalette::withAlpha;

QPalette forAppearance(bool dark) {
    const QColor window = dark ? QColor(43, 43, 46) : QColor(242, 242, 244);
    const QColor text = dark ? QColor(240, 240, 242) : QColor(20, 20, 22);
    const QColor base = dark ? QColor(30, 30, 33) : QColor(Qt::white);
    const QColor button = dark ? QColor(58, 58, 62) : QColor(230, 230, 233);
    const QColor accent = OverlayPalette::mintFill(dark);
    const QColor disabled = dark ? QColor(128, 128, 132) : QColor(150, 150, 154);

    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(38, 38, 41) : QColor(247, 247, 249));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(28, 28, 30) : QColor(Qt::white));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, withAlpha(text, 0.55));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    const QColor link = dark ? OverlayPalette::mint(true) : OverlayPalette::mintFill(false);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
    palette.setColor(QPalette::Light, dark ? QColor(80, 80, 86) : QColor(Qt::white));
    palette.setColor(QPalette::Midlight, dark ? QColor(66, 66, 71) : QColor(236, 236, 238));
    palette.setColor(QPalette::Mid, dark ? QColor(52, 52, 56) : QColor(190, 190, 194));
    palette.setColor(QPalette::Dark, dark ? QColor(22, 22, 24) : QColor(160, 160, 164));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight,
                     dark ? QColor(70, 70, 74) : QColor(200, 200, 204));
    return palette;
}

} // namespace PanelPalette
