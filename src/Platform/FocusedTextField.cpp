/*
 * Puts text into the focused widget of the active window, trying QTextEdit, QPlainTextEdit and
 * QLineEdit in turn. A hidden, disabled or read-only widget, one inside a QKeySequenceEdit, or any
 * other kind gets nothing and false.
 */
#include "Platform/FocusedTextField.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Walks up the parents, so an editor nested inside a key sequence recorder counts as the recorder.
bool insideShortcutRecorder(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QKeySequenceEdit*>(w))
            return true;
    }
    return false;
}

} // namespace

bool ApplicationFocusedTextField::insert(const QString& text) {
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || !focus->isEnabled() || !focus->isVisible() || insideShortcutRecorder(focus))
        return false;
    // insertPlainText keeps pasted text unformatted in a rich text edit.
    if (auto* edit = qobject_cast<QTextEdit*>(focus); edit && !edit->isReadOnly()) {
        edit->insertPlainText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus); edit && !edit->isReadOnly()) {
        edit->insertPlainText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && !edit->isReadOnly()) {
        edit->insert(text);
        return true;
    }
    return false;
}
