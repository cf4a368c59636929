/*
 * Builds a context menu for a QLineEdit with the standard edit entries, each wired to the field's
 * own slot except Paste, which calls a function the caller supplies. Every entry is enabled from
 * the field's state at the moment create runs, so a menu must be built just before it opens;
 * install builds a fresh one on each request. Undo, Redo, Cut, Paste and Delete appear only when
 * the field is editable, and Cut and Copy also need a selection and the Normal echo mode.
 */
#include "Views/Controls/TextFieldMenu.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

namespace TextFieldMenu {

namespace {

// The platform's native shortcut follows a tab, so the menu shows it in its shortcut column.
// UnknownKey, or a key with no binding here (empty text), leaves the title bare. The icon name
// doubles as the object name, so an entry such as "edit-paste" can be found by name.
QAction* addEntry(QMenu& menu, const QString& title, const char* icon, QKeySequence::StandardKey key,
                  bool enabled) {
    QString text = title;
    if (key != QKeySequence::UnknownKey) {
        if (const QString keys = QKeySequence(key).toString(QKeySequence::NativeText); !keys.isEmpty())
            text += QLatin1Char('\t') + keys;
    }
    QAction* action = menu.addAction(QIcon::fromTheme(QLatin1String(icon)), text);
    action->setObjectName(QLatin1String(icon));
    action->setEnabled(enabled);
    return action;
}

} // namespace

QMenu* create(QLineEdit& field, const std::function<void()>& paste) {
    auto* menu = new QMenu(&field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool editable = !field.isReadOnly();
    const bool shown = field.echoMode() == QLineEdit::Normal;
    const bool selected = field.hasSelectedText();
    if (editable) {
        QObject::connect(addEntry(*menu, QLineEdit::tr("&Undo"), "edit-undo", QKeySequence::Undo,
                                  field.isUndoAvailable()),
                         &QAction::triggered, &field, &QLineEdit::undo);
        QObject::connect(addEntry(*menu, QLineEdit::tr("&Redo"), "edit-redo", QKeySequence::Redo,
                                  field.isRedoAvailable()),
                         &QAction::triggered, &field, &QLineEdit::redo);
        menu->addSeparator();
        QObject::connect(addEntry(*menu, QLineEdit::tr("Cu&t"), "edit-cut", QKeySequence::Cut, selected && shown),
                         &QAction::triggered, &field, &QLineEdit::cut);
    }
    QObject::connect(addEntry(*menu, QLineEdit::tr("&Copy"), "edit-copy", QKeySequence::Copy, selected && shown),
                     &QAction::triggered, &field, &QLineEdit::copy);
    if (editable) {
        // Enabled exactly when a paste function was given, so the clipboard is never asked. The
        // lambda holds its own copy and checks it again before calling.
        QObject::connect(addEntry(*menu, QLineEdit::tr("&Paste"), "edit-paste", QKeySequence::Paste, bool(paste)),
                         &QAction::triggered, &field, [paste] {
                             if (paste)
                                 paste();
                         });
        QObject::connect(addEntry(*menu, QLineEdit::tr("Delete"), "edit-delete", QKeySequence::UnknownKey,
                                  selected),
                         &QAction::triggered, &field, &QLineEdit::del);
    }
    menu->addSeparator();
    // Off for an empty field and when all of it is already selected: with text "abc" and "abc"
    // selected there is nothing more to select.
    QObject::connect(addEntry(*menu, QLineEdit::tr("Select All"), "edit-select-all", QKeySequence::SelectAll,
                              !field.text().isEmpty() && field.selectedText() != field.text()),
                     &QAction::triggered, &field, &QLineEdit::selectAll);
    return menu;
}

void install(QLineEdit& field, std::function<void()> paste) {
    // A field whose policy is already something else keeps it. A second install on the same field
    // also does nothing, because the first one set CustomContextMenu.
    if (field.contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    field.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&field, &QWidget::customContextMenuRequested, &field,
                     [field = &field, paste = std::move(paste)](const QPoint& position) {
                         QMenu* menu = create(*field, paste);
                         // A new menu is built on every request, so each one deletes itself when
                         // it closes.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->popup(field->mapToGlobal(position));
                     });
}

} // namespace TextFieldMenu
