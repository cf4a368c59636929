#pragma once

class QString;

// The text field that has the keyboard in Brimwell's active window, as a place to put text.
class FocusedTextField {
public:
    virtual ~FocusedTextField() = default;

    // Puts the text in place of the field's selection, as typing would. False, with nothing
    // changed, when no window of Brimwell is active or its focused widget is not an editable text
    // field (read-only, disabled, or a shortcut recorder).
    virtual bool insert(const QString& text) = 0;
};

// Qt's text widgets: QLineEdit, QTextEdit and QPlainTextEdit.
class ApplicationFocusedTextField final : public FocusedTextField {
public:
    bool insert(const QString& text) override;
};
