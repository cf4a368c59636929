/*
 * Two plain-text note editors share a QTextEdit base that sets the font, line spacing, margins and
 * palette, and colours the letters through a highlighter. m_updating marks changes the view makes
 * itself, so the content and caret handlers skip them. FocusableTextView reports every user edit
 * at once. OptimizedTextView restarts a debounce timer on each edit, writes the text back when the
 * timer fires or the view is destroyed, and keeps the caret per note in Defaults. Focus is taken
 * on zero-delay timers.
 */
#include "Views/Editor/PlainNoteTextViews.h"

#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

#include <algorithm>

namespace {

QFont noteFont() {
    QFont font = QApplication::font();
    // Keeps the application font's family at a whole-pixel size, which is 16 from baseFontSize.
    font.setPixelSize(qRound(NoteTypography::baseFontSize));
    font.setWeight(NoteTypography::bodyFontWeight);
    return font;
}

QTextBlockFormat noteParagraph() {
    QTextBlockFormat format;
    // LineDistanceHeight adds editorLineSpacing, 4 pixels, between lines rather than setting a
    // line height.
    format.setLineHeight(NoteTypography::editorLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

} // namespace

// Draws every letter in the label colour of the current appearance.
class LabelColourHighlighter final : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    void setColour(const QColor& colour) {
        if (colour == m_colour)
            return;
        m_colour = colour;
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override { setFormat(0, int(text.size()), m_colour); }

private:
    QColor m_colour;
};

// The highlighter is created with the document as its parent, and the document deletes it.
NonVibrantTextView::NonVibrantTextView(const ColorScheme& scheme, qreal caretAlpha, QWidget* parent)
    : QTextEdit(parent), m_scheme(scheme), m_caretAlpha(caretAlpha),
      m_colours(new LabelColourHighlighter(document())) {
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setUndoRedoEnabled(true);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(noteFont());
    document()->setDefaultFont(noteFont());
    // An inset of 8 around the text and 6 more at each end of a line.
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setTopMargin(8);
    frame.setBottomMargin(8);
    frame.setLeftMargin(14);
    frame.setRightMargin(14);
    document()->rootFrame()->setFrameFormat(frame);
    updateTextColor();
}

NonVibrantTextView::~NonVibrantTextView() = default;

QColor NonVibrantTextView::labelColor() const {
    return OverlayPalette::softText(m_dark);
}

void NonVibrantTextView::showText(const QString& text) {
    // setPlainText changes the content, and the flag keeps the editors' handlers from taking that
    // as the user's edit.
    m_updating = true;
    // Replacing the text drops the undo history anyway; the restyle must not become a step of it.
    document()->setUndoRedoEnabled(false);
    setPlainText(text);
    restyle();
    document()->setUndoRedoEnabled(true);
    m_updating = false;
}

void NonVibrantTextView::restyle() {
    if (document()->isEmpty())
        return;
    // showText calls this with the flag already set, so the old value is restored rather than
    // cleared.
    const bool wasUpdating = m_updating;
    m_updating = true;
    QTextCursor all(document());
    // Block and character formats change in one edit block, and setCharFormat replaces every
    // character's format with the note font.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.setBlockFormat(noteParagraph());
    QTextCharFormat characters;
    characters.setFont(noteFont());
    all.setCharFormat(characters);
    all.endEditBlock();
    m_updating = wasUpdating;
}

void NonVibrantTextView::updateTextColor() {
    // The scheme is asked again on every call, and m_dark picks the caret and letter colours
    // below.
    m_dark = m_scheme.isDark();

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    // The caret is drawn in the palette's text colour; the letters get theirs from the highlighter.
    colours.setColor(QPalette::Text, OverlayPalette::withAlpha(OverlayPalette::mint(m_dark), m_caretAlpha));
    colours.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
    colours.setColor(QPalette::HighlightedText, QApplication::palette().color(QPalette::HighlightedText));
    setPalette(colours);
    // Rehighlighting can raise a content-change notification; the flag keeps that from counting as
    // an edit.
    m_updating = true;
    m_colours->setColour(labelColor());
    m_updating = false;
    // With a selection, setCurrentCharFormat would apply to the selected text, so the typing
    // format is reset only when nothing is selected.
    if (!textCursor().hasSelection()) {
        QTextCharFormat typing;
        typing.setFont(noteFont());
        setCurrentCharFormat(typing);
    }
    viewport()->update();
}

FocusableTextView::FocusableTextView(const ColorScheme& scheme, const QString& text, bool isFirstResponder,
                                     QWidget* parent)
    : NonVibrantTextView(scheme, 1.0, parent), m_text(text), m_isFirstResponder(isFirstResponder) {
    // The text is shown before the contentsChanged connection exists, so the initial text emits
    // nothing.
    showText(text);
    connect(&scheme, &ColorScheme::changed, this, &FocusableTextView::updateTextColor);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_updating)
            return;
        const QString now = toPlainText();
        // Format-only changes, and edits that end at the same text, emit nothing.
        if (now == m_text)
            return;
        m_text = now;
        Q_EMIT textChanged(m_text);
    });
}

void FocusableTextView::setText(const QString& text) {
    m_text = text;
    if (toPlainText() != text)
        showText(text);
    else if (!textCursor().hasSelection())
        restyle();
    if (m_isFirstResponder)
        takeKeyboardLater();
}

void FocusableTextView::setFirstResponder(bool isFirstResponder) {
    m_isFirstResponder = isFirstResponder;
    if (isFirstResponder)
        takeKeyboardLater();
}

bool FocusableTextView::event(QEvent* event) {
    // Every widget of a window hears of the window becoming active.
    if (event->type() == QEvent::WindowActivate && m_isFirstResponder)
        takeKeyboardLater();
    return NonVibrantTextView::event(event);
}

void FocusableTextView::takeKeyboardLater() {
    // Passing this as the timer's context drops the call if the view is destroyed first, and the
    // window must still be active when the call runs.
    QTimer::singleShot(0, this, [this] {
        if (isActiveWindow() && !hasFocus())
            setFocus(Qt::ActiveWindowFocusReason);
    });
}

OptimizedTextView::OptimizedTextView(Defaults& defaults, const ColorScheme& scheme, Clock& clock,
                                     const QString& text, std::optional<QUuid> noteId, bool shouldFocus,
                                     QWidget* parent)
    : NonVibrantTextView(scheme, 0.9, parent), m_defaults(defaults), m_text(text), m_noteId(noteId),
      m_shouldFocus(shouldFocus), m_debounce(clock.createTimer()) {
    showText(text);
    // This is taken after showText, so the first handleEdit compares against exactly what the view
    // shows.
    m_shown = toPlainText();
    connect(m_debounce.get(), &Timer::timeout, this, &OptimizedTextView::writeBack);
    connect(document(), &QTextDocument::contentsChanged, this, &OptimizedTextView::handleEdit);
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        // Caret moves the view makes itself, such as those from placeCaret, are not stored.
        if (!m_updating)
            rememberCaret();
    });
    const int remembered = rememberedCaret();
    if (remembered >= 1 && !text.isEmpty())
        QTimer::singleShot(0, this, [this, remembered] { placeCaret(remembered); });
}

OptimizedTextView::~OptimizedTextView() {
    // An active timer means an edit that has not been written back; stopping the timer first keeps
    // writeBack from running a second time.
    if (m_debounce->isActive()) {
        m_debounce->stop();
        writeBack();
    }
}

QString OptimizedTextView::cursorPositionKey(std::optional<QUuid> noteId) {
    if (!noteId)
        return QStringLiteral("note.cursor.draft");
    // The id prints without braces and in capitals, so each note gets "note.cursor." followed by
    // its upper-case id.
    return QStringLiteral("note.cursor.") + noteId->toString(QUuid::WithoutBraces).toUpper();
}

void OptimizedTextView::setOnTextChange(std::function<void(const QString&)> onTextChange) {
    m_onTextChange = std::move(onTextChange);
}

void OptimizedTextView::setText(const QString& text) {
    m_text = text;
    // While the user is typing, outside text only updates m_text; writeBack then emits the typed
    // text if it differs, so the typed text wins.
    if (!m_isTyping && toPlainText() != text) {
        const int remembered = rememberedCaret();
        showText(text);
        m_shown = toPlainText();
        // Uses the remembered caret, or the end of the text when no value above 0 is stored, and
        // placeCaret clamps it.
        placeCaret(remembered >= 1 ? remembered : int(text.size()));
    } else if (!m_isTyping && !textCursor().hasSelection()) {
        restyle();
    }
    if (m_shouldFocus)
        focusLater();
}

bool OptimizedTextView::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_shouldFocus)
        focusLater();
    return NonVibrantTextView::event(event);
}

void OptimizedTextView::handleEdit() {
    if (m_updating)
        return;
    QString now = toPlainText();
    if (now == m_shown)
        return; // only formats changed
    m_shown = now;
    // Each edit restarts the timer, so edits at 0, 100 and 200 ms give a single writeBack near 350
    // ms.
    m_isTyping = true;
    rememberCaret();
    // Only the last edit of a burst reaches the bound text, with the text of that moment.
    m_pending = std::move(now);
    m_debounce->start(writeBackDelayMs);
}

void OptimizedTextView::writeBack() {
    if (m_pending != m_text) {
        m_text = m_pending;
        Q_EMIT textChanged(m_text);
    }
    // onTextChange runs on every write-back, even when textChanged was not emitted.
    if (m_onTextChange)
        m_onTextChange(m_pending);
    m_isTyping = false;
}

void OptimizedTextView::rememberCaret() {
    m_defaults.setValue(cursorPositionKey(m_noteId), textCursor().selectionStart());
}

int OptimizedTextView::rememberedCaret() const {
    return m_defaults.intValue(cursorPositionKey(m_noteId), 0);
}

void OptimizedTextView::placeCaret(int location) {
    QTextCursor caret(document());
    // characterCount includes the final paragraph separator: for "abc" it is 4, so positions clamp
    // to 0..3.
    caret.setPosition(std::clamp(location, 0, document()->characterCount() - 1));
    m_updating = true;
    setTextCursor(caret);
    m_updating = false;
    ensureCursorVisible();
}

void OptimizedTextView::focusLater() {
    // Unlike takeKeyboardLater, this sets focus even when the view already has it, and then
    // scrolls the caret into view.
    QTimer::singleShot(0, this, [this] {
        if (!isActiveWindow())
            return;
        setFocus(Qt::ActiveWindowFocusReason);
        if (textCursor().position() < document()->characterCount())
            ensureCursorVisible();
    });
}
