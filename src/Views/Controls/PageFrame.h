#pragma once

class DraggableHeader;
class QKeyEvent;
class QScrollBar;
class QVBoxLayout;
class QWidget;

// The frame every overlay page but notes shares above its content: the strip that moves the panel
// and the rule under the page's header.
namespace PageFrame {

// The drag strip, 18 px high and inset 4 px, as the page's first row.
DraggableHeader* addDragStrip(QVBoxLayout* layout, QWidget* parent);

// A one-pixel rule inset by sideMargin on both sides; its colour is the page's to set.
QWidget* addDivider(QVBoxLayout* layout, QWidget* parent, int sideMargin);

// The keys that scroll a page, as in any scrolled view: the arrows a line, Page Up and Page Down a
// screen, Home and End to either end. True when the key was one of them.
bool scrollByKey(QScrollBar* bar, const QKeyEvent* event);

} // namespace PageFrame
