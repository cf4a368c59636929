#pragma once

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAccessibleEvent;
class QComboBox;
class QModelIndex;
class QString;
class QWidget;

// What a screen reader is told of the lists and tabs the panel draws with widgets of its own, and
// where it hears the keyboard act. Qt reports a plain widget as a nameless filler; a widget marked
// here is a list, a list item, a tab list or a tab instead, named by its accessible name.
//
// The note lists and the pages' lists leave the keyboard where the user types (the note, the
// search field) or on their page while their keys move a row; a reader then follows the row the
// keys act on as it follows an item view's current item: the row says it is selected and focused,
// and announceFocus() tells the reader it now has the focus.
//
// Only what Qt's bridge to the desktop's accessibility bus carries reaches a reader: a change of
// selection goes as the item's selection event (a state change of "selected" alone goes nowhere),
// and a checkable state only with a check box's role.
namespace AccessibleRoles {

// A list: its items are its shown child widgets, in reading order (the rows, and whatever else
// the list shows between them, such as a day's heading or the message of an empty list). The
// order is worked out once for each change of the children, not for each question, so a reader
// walking thousands of rows pays for each of them once. keys: the widget that has the keyboard
// while the list's keys move its rows (the note, for the recent notes); without one, the list's
// page, an ancestor of the list, has it.
void markList(QWidget* list, QWidget* keys = nullptr);
// One row of a marked list: a list item that can be selected and focused.
void markRow(QWidget* row);
// The row's state as the list's keys and clicks leave it: selected, and current (the row the
// keys act on, which a reader takes as the focused one while the keyboard is where those keys
// come from). A row that is not shown (its page hidden) is neither. A change is reported.
void setRowState(QWidget* row, bool selected, bool current);
// A row with a tick: a check box of its list, checked or not (a reader says "not checked" only of
// a check box). A change is reported.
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

// A combo box that says its value: named by its accessible name (or the label whose buddy it is),
// its value read as its text. A value chosen with the arrow keys while its list is closed is
// announced; one chosen from the list is heard as the keyboard comes back to the box.
void markComboBox(QComboBox* box);

// A page that takes the keyboard itself (it has no control to give it to): a reader hears a panel
// named by its accessible name, and the words it shows.
void markPage(QWidget* page);

// Tells a reader that the keyboard now acts on this widget (a marked row, or the widget that has
// the keyboard after a row had the reader's focus).
void announceFocus(QWidget* widget);
// Makes the item the view's current and only selected one, or clears both for an invalid index.
// A list view tells a reader of its new current item as the focused one itself, also while
// another widget has the keyboard.
void setCurrentItem(QAbstractItemView* view, const QModelIndex& index);

// Says a result to a reader ("Backup exported", "Items in bin: 3") without moving the keyboard:
// the window of near gets one small status object that a reader hears as a notification each time
// it is given a message. Nothing is said while that window is hidden.
void announceStatus(QWidget* near, const QString& message);

// Hears every event the functions above tell a reader (a focus announced, a status said, a change
// of selection or of a tick), and a current item set as the focus its view gives it, also where
// Qt has no bridge to one (the tests' offscreen screens). An empty function stops it.
using Listener = std::function<void(QAccessibleEvent* event)>;
void setListener(Listener listener);

} // namespace AccessibleRoles
