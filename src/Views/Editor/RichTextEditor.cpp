#include "Views/Editor/RichTextEditor.h"

#include "Platform/NotificationCenter.h"
#include "Views/Editor/EditorTextView.h"
#include "Views/Editor/SoftLineBreaks.h"
#include "Views/Editor/StepwiseInsertion.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

bool mayHoldLink(const QTextDocument& document, int from, int to) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const QString text = block.text();
        if (text.contains(QLatin1String("![")) && text.contains(QLatin1String("](")))
            return true;
    }
    return false;
}

// Qt looks for a word boundary over the whole rest of a line before it breaks a word, which makes
// laying out a line of hundreds of thousands of characters without a space take seconds. Text with
// a run this long is wrapped anywhere instead.
constexpr qsizetype longestWordWrapped = 5000;

bool hasUnbrokenRun(QStringView text) {
    if (text.size() <= longestWordWrapped)
        return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWordWrapped)
            return true;
    }
    return false;
}

} // namespace

RichTextEditor::RichTextEditor(QWidget* parent) : QWidget(parent), m_view(new EditorTextView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ThinScrollBar::apply(m_view);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->installEventFilter(this);
    applyStyle();
    render(QString());

    connect(m_view->document(), &QTextDocument::contentsChange, this, &RichTextEditor::handleContentsChange);
    m_view->setStepwiseInsert([this](const QString& text) { insertInSteps(text); },
                              [this] { return m_steps && m_steps->isGoingIn(); });
    connect(m_view, &QTextEdit::cursorPositionChanged, this, [this] {
        // Text typed right after a picture must not take over the picture's format.
        if (m_view->currentCharFormat().hasProperty(MarkdownPictureCodec::linkProperty))
            m_view->setCurrentCharFormat(QTextCharFormat());
    });
}

void RichTextEditor::observe(NotificationCenter& center) {
    center.observe(QLatin1String(NotificationName::scrollTextEditorToEnd), this, [this] { scrollToEnd(); });
}

RichTextEditor::~RichTextEditor() {
    // A paste still going in stops before the view it goes into.
    delete m_steps;
}

void RichTextEditor::setPasteboard(Pasteboard* pasteboard) {
    m_view->setPasteboard(pasteboard);
}

void RichTextEditor::setPaste(std::function<void()> paste) {
    m_view->setPaste(std::move(paste));
}

QTextEdit* RichTextEditor::textView() const {
    return m_view;
}

QString RichTextEditor::placeholderText() const {
    return m_view->placeholderText();
}

void RichTextEditor::setPlaceholderText(const QString& text) {
    m_view->setPlaceholderText(text);
}

void RichTextEditor::setTextColor(const QColor& color) {
    if (color == m_textColor)
        return;
    m_textColor = color;
    applyStyle();
}

void RichTextEditor::setFontSize(qreal pixelSize) {
    if (qFuzzyCompare(pixelSize, m_fontSize))
        return;
    m_fontSize = pixelSize;
    applyStyle();
}

QTextBlockFormat RichTextEditor::blockFormat() const {
    QTextBlockFormat format;
    format.setLineHeight(NoteTypography::editorLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

void RichTextEditor::applyStyle() {
    QFont font = QApplication::font();
    font.setPixelSize(qRound(m_fontSize));
    font.setWeight(QFont::Medium);
    m_view->setFont(font);
    m_view->document()->setDefaultFont(font);

    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Text, m_textColor);
    palette.setColor(QPalette::Base, Qt::transparent);
    QColor placeholder = m_textColor;
    placeholder.setAlphaF(0.35);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    m_view->setPalette(palette);
}

void RichTextEditor::render(const QString& text) {
    QTextDocument& document = *m_view->document();
    if (m_steps) {
        // The text from outside replaces what a paste still had to bring.
        m_steps->cancel();
        m_steps->deleteLater();
        m_steps = nullptr;
    }
    m_updating = true;
    m_conversionPending = false;
    const int oldLength = document.characterCount() - 1;
    const int distanceFromEnd = oldLength - m_view->textCursor().position();

    // Text from outside is no step the user could undo.
    document.setUndoRedoEnabled(false);
    m_view->setWordWrapMode(hasUnbrokenRun(text) ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_codec.render(document, text, blockFormat());
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setLeftMargin(10);
    frame.setRightMargin(10);
    frame.setTopMargin(8);
    frame.setBottomMargin(8);
    document.rootFrame()->setFrameFormat(frame);
    document.setUndoRedoEnabled(true);

    const int newLength = document.characterCount() - 1;
    QTextCursor caret(&document);
    caret.setPosition(std::clamp(newLength - distanceFromEnd, 0, newLength));
    m_view->setTextCursor(caret);
    m_updating = false;
    scrollCaretIntoViewLater();
}

void RichTextEditor::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    render(text);
    Q_EMIT textChanged(m_text);
}

void RichTextEditor::handleContentsChange(int position, int removed, int added) {
    if (m_updating)
        return;
    // A piece of a long paste: the editor's text holds the whole paste already.
    const bool pastePiece = m_steps && m_steps->isInsertingPiece();
    if (m_steps && !pastePiece)
        m_steps->documentChanged(position, removed, added);
    if (!m_editingBegan && m_view->hasFocus()) {
        m_editingBegan = true;
        Q_EMIT editingBegan();
    }
    const int end = position + added;
    if (m_view->wordWrapMode() != QTextOption::WrapAnywhere) {
        const QTextBlock edited = m_view->document()->findBlock(position);
        if (edited.length() > longestWordWrapped && hasUnbrokenRun(edited.text()))
            m_view->setWordWrapMode(QTextOption::WrapAnywhere);
    }
    // Undo and redo leave a redo step behind; a link they bring back stays text, or undoing a
    // conversion would only convert it again.
    const bool fromUndoOrRedo = m_view->document()->availableRedoSteps() > 0;
    if (!fromUndoOrRedo && mayHoldLink(*m_view->document(), position, end)) {
        // Converted once the edit is complete: changing the document inside its own change
        // notification would pull it from under the text view.
        m_pendingFrom = m_conversionPending ? std::min(m_pendingFrom, position) : position;
        m_pendingTo = m_conversionPending ? std::max(m_pendingTo, end) : end;
        if (!m_conversionPending) {
            m_conversionPending = true;
            QMetaObject::invokeMethod(this, &RichTextEditor::convertPendingLinks, Qt::QueuedConnection);
        }
    }
    if (!pastePiece)
        takeEditedText();
}

void RichTextEditor::convertPendingLinks() {
    if (!m_conversionPending)
        return;
    m_conversionPending = false;
    QTextDocument& document = *m_view->document();
    const int last = document.characterCount() - 1;
    m_updating = true;
    QTextCursor edit(&document);
    // A link that a piece of a long paste brought is part of the paste: one undo takes back all of
    // it. A link typed is a step of its own: one undo gives back the link as typed.
    const bool partOfPaste = m_steps && m_steps->ownsLastUndoStep();
    if (partOfPaste)
        edit.joinPreviousEditBlock();
    else
        edit.beginEditBlock();
    const int length = document.characterCount();
    const int converted =
        m_codec.convertLinks(document, std::clamp(m_pendingFrom, 0, last), std::clamp(m_pendingTo, 0, last));
    edit.endEditBlock();
    if (partOfPaste)
        m_steps->editJoined(document.characterCount() - length);
    m_updating = false;
    if (converted > 0) {
        takeEditedText();
        scrollCaretIntoViewLater();
    }
}

QString RichTextEditor::documentText() const {
    const QTextDocument& document = *m_view->document();
    if (!m_steps || !m_steps->isGoingIn())
        return MarkdownPictureCodec::extract(document);
    const int at = m_steps->position();
    return MarkdownPictureCodec::extract(document, 0, at) + m_steps->remaining() +
           MarkdownPictureCodec::extract(document, at, document.characterCount() - 1);
}

void RichTextEditor::insertInSteps(const QString& text) {
    // A paste still going in goes in whole first.
    if (m_steps)
        m_steps->finish();
    const QTextCursor caret = m_view->textCursor();
    m_steps = new StepwiseInsertion(caret, text, SoftLineBreaks::withoutMark(caret.charFormat()), this);

    connect(m_steps, &StepwiseInsertion::pieceInserted, m_view, &QTextEdit::ensureCursorVisible);
    connect(m_steps, &StepwiseInsertion::finished, this, &RichTextEditor::endSteps);
    // The whole paste is the note's text from now on, whatever happens to the view.
    takeEditedText();
}

void RichTextEditor::endSteps() {
    if (!m_steps)
        return;
    // The last piece's links join the paste before it lets go of its undo step.
    convertPendingLinks();
    std::exchange(m_steps, nullptr)->deleteLater();
    takeEditedText();
    scrollCaretIntoViewLater();
}

void RichTextEditor::takeEditedText() {
    QString text = documentText();
    if (text == m_text)
        return;
    m_text = std::move(text);
    Q_EMIT textChanged(m_text);
    Q_EMIT textEdited(m_text);
}

void RichTextEditor::scrollToEnd() {
    if (m_view->document()->isEmpty())
        return;
    QTextCursor caret = m_view->textCursor();
    caret.movePosition(QTextCursor::End);
    m_view->setTextCursor(caret);
    scrollCaretIntoViewLater();
}

void RichTextEditor::insertPictureLink(const QString& link) {
    if (link.isEmpty())
        return;
    QTextDocument& document = *m_view->document();
    m_updating = true;
    const int caret = m_codec.insertLink(document, m_view->textCursor().position(), link);
    QTextCursor cursor(&document);
    cursor.setPosition(std::clamp(caret, 0, document.characterCount() - 1));
    m_view->setTextCursor(cursor);
    m_updating = false;
    takeEditedText();
    scrollCaretIntoViewLater();
}

void RichTextEditor::scrollCaretIntoViewLater() {
    QPointer<EditorTextView> view = m_view;
    QTimer::singleShot(0, this, [view] {
        if (view)
            view->ensureCursorVisible();
    });
}

bool RichTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::FocusOut)
        m_editingBegan = false;
    return QWidget::eventFilter(watched, event);
}
