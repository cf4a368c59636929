#pragma once

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAccessibleInterface;
class QModelIndex;
class QWidget;

// What a screen reader is told of the lists and tabs the panel draws with widgets of its own, and
// where it hears the keyboard act. Qt reports a plain widget as a nameless filler; a widget marked
// here is a list, a list item, a tab list or a tab instead, named by its accessible name.
//
// The note lists and the pages' lists leave the keyboard where the user types (the note, the
// search field) or on their page while their keys move a row; a reader then follows the row the
// keys act on as it follows an item view's current item: the row says it is selected and focused,
// and announceFocus() tells the reader it now has the focus.
namespace AccessibleRoles {

// A list: its items are its shown child widgets, in reading order (the rows, and whatever else
// the list shows between them, such as a day's heading or the message of an empty list).
void markList(QWidget* list);
// One row of a marked list: a list item that can be selected and focused.
void markRow(QWidget* row);
// The row's state as the list's keys and clicks leave it: selected, and current (the row the
// keys act on, which a reader takes as the focused one). A change is reported to the reader.
void setRowState(QWidget* row, bool selected, bool current);
// A row with a tick: checkable, and checked or not.
void setRowChecked(QWidget* row, bool checked);
bool isRowSelected(const QWidget* row);
bool isRowCurrent(const QWidget* row);

// A bar of tabs, and one tab of it: a button that a reader hears as a page tab, selected while
// its page is shown; pressing it (Space, or a reader's action) shows that page.
void markTabList(QWidget* bar);
void markTab(QAbstractButton* tab);
void setTabSelected(QAbstractButton* tab, bool selected);

// A control pressed like a button that is no QAbstractButton (a shortcut recorder): a reader hears
// a push button, and its press action calls the widget's click() slot.
void markButton(QWidget* control);

// Tells a reader that the keyboard now acts on this widget (a marked row, or the widget that has
// the keyboard after a row had the reader's focus).
void announceFocus(QWidget* widget);
// Makes the item the view's current and only selected one, or clears both for an invalid index.
// A list view tells a reader of its new current item as the focused one itself, also while
// another widget has the keyboard.
void setCurrentItem(QAbstractItemView* view, const QModelIndex& index);

// Hears every announcement above (and the current items set), as a reader would, also where Qt has no bridge to one (the
// tests' offscreen screens). An empty function stops it.
using Listener = std::function<void(QAccessibleInterface* focused)>;
void setListener(Listener listener);

} // namespace AccessibleRoles
