#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <functional>

class QMenu;
class QRect;
class QWidget;

// One thing the keyboard offers on a row in place of the pointer's swipe or hold: what swiping
// the row one way does (pin, delete, save as a note, move to Done) or what holding it shows (the
// whole text, the preview), named as a menu names it.
struct RowAction {
    QString text;
    std::function<void()> run;
};

// The keyboard's way to a row's swipes and holds, the desktop's way to a context menu: the
// context-menu key, or Shift+F10, opens a small menu of the actions of the row the keys act on.
namespace RowActions {

// Whether the key is one that opens a row's actions.
bool isMenuKey(int key, Qt::KeyboardModifiers modifiers);

// Opens the actions as a menu under the row (in anchor's coordinates), its first entry ready for
// Return as in a menu opened from the keyboard. An action runs once the menu has closed, and only
// while the anchor is still there. The menu deletes itself when it closes; none opens without
// actions.
QMenu* open(QWidget* anchor, const QRect& row, const QList<RowAction>& actions);

} // namespace RowActions
