/*
 * Keeps an editor card in step with the note store's current draft in both directions: text typed
 * in the editor reaches NoteStore::setCurrentDraft() through takeEditorText(), and each
 * currentDraftChanged from the store comes back through showDraft(). updateDraftState() alone
 * decides whether the placeholder shows (empty text, not reading, no input method composing) and
 * whether the copy button is enabled and fully opaque. Event filters on the text view and its
 * viewport report clicks, follow input method composition and re-place the reading indicator.
 * setReading() makes that indicator on first use, as a child of the viewport.
 */
#include "Features/Overlay/Notes/DraftEditorHost.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/ReadingIndicator.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/FocusRegions.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Editor/RichTextEditor.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString placeholderText = QStringLiteral("Type your thought…");
constexpr int cardPadding = 10;
constexpr int cornerRadius = 12;
} // namespace

DraftEditorHost::DraftEditorHost(DraftController& draft, NotificationCenter& center, bool darkScheme,
                                 QWidget* parent)
    : QWidget(parent), m_draft(draft), m_darkScheme(darkScheme) {
    setMinimumHeight(minimumCardHeight);
    const QColor textColor = OverlayPalette::primaryText(darkScheme);

    m_editor = new RichTextEditor(this);
    FocusRegions::mark(m_editor);
    // What a screen reader calls the field; the hint drawn over it is a label of this card.
    m_editor->textView()->setAccessibleName(QStringLiteral("Note"));
    m_editor->textView()->setAccessibleDescription(placeholderText);
    m_editor->observe(center);
    m_editor->setObjectName(QStringLiteral("richTextEditor"));
    m_editor->setTextColor(textColor);
    m_editor->setFontSize(NoteTypography::baseFontSize);
    QFont font = this->font();
    // The base size is rounded because QFont::setPixelSize takes whole pixels.
    font.setPixelSize(qRound(NoteTypography::baseFontSize));

    // The hint is this card's own label, not the text view's placeholder, which would draw a second
    // copy a few pixels off.
    m_placeholder = new QLabel(placeholderText, this);
    // The hint is stacked above the editor, so clicks must pass through it to the text.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_placeholder->palette();
    palette.setColor(QPalette::WindowText, OverlayPalette::placeholderText(darkScheme));
    m_placeholder->setPalette(palette);
    m_placeholder->setFont(font);

    m_copyButton = new FlatIconButton(this);
    m_copyButton->setAccessibleName(QStringLiteral("Copy note"));
    m_copyButton->setToolTip(QStringLiteral("Copy note"));
    const QColor symbolColor = OverlayPalette::copySymbol(darkScheme);
    m_copyButton->setIcon(
        QIcon(Symbols::pixmap(QStringLiteral("square.on.square"), symbolColor, 12, devicePixelRatioF())));
    m_copyButton->setIconSize(QSize(12, 12));
    m_copyButton->setAutoRaise(true);
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setFocusPolicy(Qt::NoFocus);
    // updateDraftState() casts graphicsEffect() back to QGraphicsOpacityEffect to dim the button
    // to 0.4 for an empty draft, so this effect must stay of that type.
    m_copyButton->setGraphicsEffect(new QGraphicsOpacityEffect(m_copyButton));
    connect(m_copyButton, &QToolButton::clicked, this, &DraftEditorHost::copyDraft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->addWidget(m_editor);

    // Mouse presses and resizes arrive at the viewport, not at the text view, so this filter is
    // what lets the card emit clicked() and move the indicator.
    m_editor->textView()->viewport()->installEventFilter(this);
    // An input method's composition is drawn where the hint lies.
    m_editor->textView()->installEventFilter(this);
    connect(m_editor, &RichTextEditor::textEdited, this, &DraftEditorHost::takeEditorText);
    connect(&m_draft.store(), &NoteStore::currentDraftChanged, this, &DraftEditorHost::showDraft);
    // Shows the draft the controller already holds, because the card can be built after the draft
    // was set.
    showDraft(m_draft.draft());
}

QWidget* DraftEditorHost::editorWidget() const {
    return m_editor->textView();
}

bool DraftEditorHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor->textView()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            Q_EMIT clicked();
        else if (event->type() == QEvent::Resize)
            placeReadingIndicator();
    }
    if (watched == m_editor->textView() && event->type() == QEvent::InputMethod) {
        // A non-empty preedit string means a composition is under way, and an event with an empty
        // one ends it. The placeholder is re-checked only when that state flips.
        const bool composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        if (composing != m_composing) {
            m_composing = composing;
            updateDraftState(m_editor->text());
        }
    }
    // No event is consumed: the editor still handles every press, resize and input method event.
    return QWidget::eventFilter(watched, event);
}

void DraftEditorHost::setReading(bool reading) {
    if (m_reading == reading)
        return;
    m_reading = reading;
    // The indicator and its two connections are made once, on the first reading. Later calls only
    // show or hide it.
    if (reading && !m_readingIndicator) {
        QTextEdit* view = m_editor->textView();
        m_readingIndicator = new ReadingIndicator(m_darkScheme, view->viewport());
        // It keeps to the end of the text as the text changes, is laid out again or scrolls.
        connect(view->document(), &QTextDocument::contentsChanged, this,
                &DraftEditorHost::placeReadingIndicator);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &DraftEditorHost::placeReadingIndicator);
    }
    // Re-checks the placeholder, which hides while reading even when the draft is empty.
    updateDraftState(m_draft.draft());
    if (m_readingIndicator) {
        placeReadingIndicator();
        m_readingIndicator->setVisible(reading);
    }
}

QWidget* DraftEditorHost::readingIndicator() const {
    // Null when not reading, although the hidden indicator widget stays alive.
    return m_reading ? m_readingIndicator : nullptr;
}

void DraftEditorHost::placeReadingIndicator() {
    if (!m_readingIndicator || !m_reading)
        return;
    QTextEdit* view = m_editor->textView();
    QTextDocument* document = view->document();
    QTextCursor start(document);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    const QRect first = view->cursorRect(start);
    const QRect last = view->cursorRect(end);
    const QSize size = m_readingIndicator->sizeHint();
    // Recognised text goes after a line break at the end of the note, or is the whole of an empty one.
    const bool empty = document->isEmpty();
    const int lineHeight = last.height();
    const int top = empty ? first.top() + (lineHeight - size.height()) / 2
                          : last.bottom() + 1 + (lineHeight - size.height()) / 2;
    const int viewportHeight = view->viewport()->height();
    // Clamped so it stays inside the viewport (top 0 when the viewport is shorter than the sign),
    // and narrowed to the width left to the right of the first line's x.
    m_readingIndicator->setGeometry(
        first.left(), std::clamp(top, 0, std::max(0, viewportHeight - size.height())),
        std::min(size.width(), view->viewport()->width() - first.left()), size.height());
}

void DraftEditorHost::showDraft(const QString& text) {
    updateDraftState(text);
    // Text from outside (a new note, an opened note, dictation); the editor ignores its own.
    m_editor->setText(text);
}

void DraftEditorHost::takeEditorText(const QString& text) {
    updateDraftState(text);
    Q_EMIT edited();
    // The store is told last, so edited() listeners run before anything reacts to the new draft in
    // the store.
    m_draft.store().setCurrentDraft(text);
}

void DraftEditorHost::updateDraftState(const QString& text) {
    m_placeholder->setVisible(text.isEmpty() && !m_reading && !m_composing);
    m_copyButton->setEnabled(!text.isEmpty());
    static_cast<QGraphicsOpacityEffect*>(m_copyButton->graphicsEffect())
        ->setOpacity(text.isEmpty() ? 0.4 : 1.0);
}

void DraftEditorHost::copyDraft() {
    // Copies the controller's draft, not the editor's text. An empty draft copies nothing and
    // emits no copied().
    const QString text = m_draft.draft();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    Q_EMIT copied();
}

void DraftEditorHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by one pixel so the 1-pixel outline is not cut off at the widget's edges.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    painter.fillPath(card, OverlayPalette::draftCardFill(m_darkScheme));
    painter.setPen(QPen(OverlayPalette::draftCardOutline(), 1));
    painter.drawPath(card);
}

void DraftEditorHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize hint = m_placeholder->sizeHint();
    // Where the editor draws its first line.
    m_placeholder->setGeometry(cardPadding + 10, cardPadding + 8, hint.width(), hint.height());
    const QSize button = m_copyButton->sizeHint();
    // Kept 6 pixels from the top and right edges and raised above the editor, which the layout
    // stretches over the whole card.
    m_copyButton->setGeometry(width() - button.width() - 6, 6, button.width(), button.height());
    m_copyButton->raise();
}
