/*
 * Builds one style sheet for a thin vertical scroll bar and sets it on a scroll area's vertical
 * bar. The horizontal bar keeps the desktop style's look.
 */
#include "Views/Style/ThinScrollBar.h"

#include "Views/Style/OverlayPalette.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void ThinScrollBar::apply(QAbstractScrollArea* area) {
    if (!area)
        return;
    area->verticalScrollBar()->setStyleSheet(styleSheet());
}

QString ThinScrollBar::styleSheet() {
    // The zero left margin sets the bar flush with the area's edge, and the zero-height lines
    // remove the arrows. The handle colours go through css(), so their opacities 150 and 210 are
    // read back exactly.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 2px 2px 0; }"
               "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
               "QScrollBar::handle:vertical:hover { background: %3; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(width)
        .arg(OverlayPalette::css(OverlayPalette::scrollHandle(false)),
             OverlayPalette::css(OverlayPalette::scrollHandle(true)));
}
