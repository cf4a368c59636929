#pragma once

#include <functional>

class QLineEdit;
class QMenu;

// The context menu of a one-line text field, with the entries of the toolkit's own (Undo, Redo,
// Cut, Copy, Paste, Delete, Select All). The toolkit's menu asks the program that holds the
// clipboard whether it has text before it opens, and its Paste reads that text there and then:
// an owner that has stopped answering would hold the interface for seconds. Here Paste is offered
// whenever the field is editable and does what paste does, which reads the clipboard elsewhere.
namespace TextFieldMenu {

// The menu as it would open on the field now (the caller owns it).
QMenu* create(QLineEdit& field, const std::function<void()>& paste);

// The field opens that menu from now on. A field that already opens a menu of its own keeps it.
void install(QLineEdit& field, std::function<void()> paste);

} // namespace TextFieldMenu
