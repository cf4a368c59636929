#pragma once

#include <QString>
#include <QTextEdit>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ColorScheme;
class Defaults;
class LabelColourHighlighter;
class Timer;

// Plain-text note editors kept beside the overlay's rich editor, for a page that wants plain text
// with its caret remembered per note. No page builds them.

// The text view both editors share: plain text only, no substitutions, the note font and line
// spacing, a mint caret, in the colours of the overlay's colour scheme. The letters take
// their colour from a highlighter rather than from the text itself, so a change of appearance is
// no edit the user could undo.
class NonVibrantTextView : public QTextEdit {
    Q_OBJECT
public:
    // caretAlpha: the opacity of the mint caret.
    NonVibrantTextView(const ColorScheme& scheme, qreal caretAlpha, QWidget* parent = nullptr);
    ~NonVibrantTextView() override;

    // Replaces the whole text with text from outside: no undo step, the note's font and spacing.
    void showText(const QString& text);
    // The whole text in the note's font and line spacing again (only when there is text).
    void restyle();
    // Colours from the colour scheme's answer now; restyles when nothing is selected.
    void updateTextColor();
    bool isDarkAppearance() const { return m_dark; }
    QColor labelColor() const;

protected:
    const ColorScheme& m_scheme;
    // True while the view changes its own text or formats: such changes are not the user's.
    bool m_updating = false;

private:
    qreal m_caretAlpha;
    bool m_dark = true;
    LabelColourHighlighter* m_colours;
};

// Takes the keyboard whenever its window becomes active, while isFirstResponder is set. Every edit
// reaches textChanged at once; a new colour scheme recolours it at once.
class FocusableTextView final : public NonVibrantTextView {
    Q_OBJECT
public:
    FocusableTextView(const ColorScheme& scheme, const QString& text, bool isFirstResponder,
                      QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Text from outside; the view's text is replaced only when it differs.
    void setText(const QString& text);
    void setFirstResponder(bool isFirstResponder);

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void takeKeyboardLater();

    QString m_text;
    bool m_isFirstResponder;
};

// Writes its text back once the user pauses for 0.15 s and remembers the caret of each note in the
// settings ("note.cursor.<ID>", "note.cursor.draft" for the unsaved draft).
class OptimizedTextView final : public NonVibrantTextView {
    Q_OBJECT
public:
    static constexpr int writeBackDelayMs = 150;

    OptimizedTextView(Defaults& defaults, const ColorScheme& scheme, Clock& clock, const QString& text,
                      std::optional<QUuid> noteId, bool shouldFocus, QWidget* parent = nullptr);
    // Writes back an edit still waiting for its pause, so no typed word is lost with the view.
    ~OptimizedTextView() override;

    static QString cursorPositionKey(std::optional<QUuid> noteId);

    QString text() const { return m_text; }
    // Text from outside; ignored while the user is typing.
    void setText(const QString& text);
    void setOnTextChange(std::function<void(const QString&)> onTextChange);
    bool isTyping() const { return m_isTyping; }

Q_SIGNALS:
    // The bound text was written back (only when it changed).
    void textChanged(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void handleEdit();
    void writeBack();
    void rememberCaret();
    int rememberedCaret() const;
    void placeCaret(int location);
    void focusLater();

    Defaults& m_defaults;
    QString m_text;
    QString m_shown; // the view's plain text when last seen, to tell edits from format changes
    QString m_pending;
    std::optional<QUuid> m_noteId;
    bool m_shouldFocus;
    bool m_isTyping = false;
    std::function<void(const QString&)> m_onTextChange;
    std::unique_ptr<Timer> m_debounce;
};
