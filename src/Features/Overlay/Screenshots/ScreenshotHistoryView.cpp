/*
 * Builds the screenshot page: a header, a divider, a stacked body showing either a state message
 * or a two-column grid of cards, a hint footer, and a preview that covers the whole page. The
 * ScreenshotPageModel created here holds the data and the press logic. The view answers its
 * signals by rebuilding cards (refreshCards), choosing the body (refreshBody) and showing or
 * hiding the preview (refreshPreview). Keyboard focus goes to the first card, or to the page
 * itself, when the page shows or its body changes. Arrow steps from a card move focus along the
 * model's order. Hiding or destroying the view calls the model's leave().
 */
#include "Features/Overlay/Screenshots/ScreenshotHistoryView.h"

#include "Features/Overlay/Screenshots/ScreenshotCard.h"
#include "Features/Overlay/Screenshots/ScreenshotLook.h"
#include "Features/Overlay/Screenshots/ScreenshotPreview.h"
#include "Features/Overlay/Shared/KeyHold.h"
#include "Features/Overlay/Shared/RowActions.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/EmptyState.h"
#include "Views/Controls/HintRow.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int previewMs = 300;
constexpr int gridBody = 1; // the body's page of cards; 0 is the state's
constexpr int sideMargin = PageHeader::sideMargin;

// The colour is set through the label's palette, not a style sheet.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ScreenshotLook::font(size, weight));
    return label;
}

} // namespace

ScreenshotHistoryView::ScreenshotHistoryView(const Dependencies& dependencies, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_openSettings(dependencies.openSettings),
      m_scheme(dependencies.scheme) {
    // The model gets the close callback as well, so it can close the page on its own.
    m_model = new ScreenshotPageModel({dependencies.manager, dependencies.clock, dependencies.notifications},
                                      m_onClose, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, this);

    layout->addWidget(buildHeader());
    m_divider = PageFrame::addDivider(layout, this, sideMargin);
    // Fill is switched on so the divider shows the Window colour that restyle sets in its palette.
    m_divider->setAutoFillBackground(true);

    m_body = new QStackedWidget(this);
    // The order of insertion matters: the state body must land at index 0 and the grid at
    // gridBody.
    m_body->addWidget(buildStateBody());
    m_body->addWidget(buildGrid());
    // The page takes the keyboard while it shows no card: a reader hears it by name, and the words
    // of its state.
    AccessibleRoles::markPage(this);
    setAccessibleName(QStringLiteral("Screenshots"));
    setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_body, 1);
    layout->addWidget(buildFooter());

    m_preview = new ScreenshotPreview(*m_model, this);
    m_preview->hide();
    m_previewTransition = new WidgetTransition(this);

    connect(m_model, &ScreenshotPageModel::bodyChanged, this, &ScreenshotHistoryView::refreshBody);
    connect(m_model, &ScreenshotPageModel::screenshotsChanged, this, &ScreenshotHistoryView::refreshCards);
    connect(m_model, &ScreenshotPageModel::previewChanged, this, &ScreenshotHistoryView::refreshPreview);
    // A preview opened from the keys holds them until the key that closes it (Escape too).
    connect(m_model, &ScreenshotPageModel::previewChanged, this,
            [this] { KeyHold::set(this, m_model->isPreviewFromKeys()); });
    // The keys asked for a card's swipes and its hold: a menu of them under the card.
    connect(m_model, &ScreenshotPageModel::actionsRequested, this, [this](const QUuid& id) {
        // A request for an id that has no card opens nothing.
        if (ScreenshotCard* card = m_cards.value(id))
            RowActions::open(card, card->rect(), m_model->cardActions(id));
    });
    connect(&m_scheme, &ColorScheme::changed, this, &ScreenshotHistoryView::applyAppearance);

    // The order matters: m_dark must be set before refreshCards hands it to new cards, and
    // refreshBody needs the cards in place to decide the focus.
    applyAppearance();
    refreshCards();
    refreshBody();
}

ScreenshotHistoryView::~ScreenshotHistoryView() {
    // This runs before QWidget's destructor deletes the child model, so the model is still alive
    // here.
    m_model->leave();
}

QWidget* ScreenshotHistoryView::buildHeader() {
    m_header = new PageHeader(QStringLiteral("Screenshots"), this);
    m_subtitle = m_header->addLine(QStringLiteral("Your recent screenshots, captured automatically"), 13);
    m_hint = m_header->addLine(QStringLiteral("Screenshots appear here a few seconds after capture."), 11);
    connect(m_header, &PageHeader::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    return m_header;
}

QWidget* ScreenshotHistoryView::buildStateBody() {
    m_state = new EmptyState(QStringLiteral("camera.viewfinder"), QString(), QString(), this);
    // Switched off, the page's remedy is in the settings: a click on it goes there.
    connect(m_state, &EmptyState::clicked, this, [this] {
        // Clicks in the Empty state do nothing, though the same state widget is shown.
        if (m_openSettings && m_model->body() == ScreenshotPageModel::Body::Disabled)
            m_openSettings();
    });
    return m_state;
}

QWidget* ScreenshotHistoryView::buildGrid() {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the grid content follow the viewport's width, so the columns
    // stretch; there is no horizontal scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::apply(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_gridContent = new QWidget(m_scroll);
    m_gridContent->setAutoFillBackground(false);
    AccessibleRoles::markList(m_gridContent);
    m_gridContent->setAccessibleName(QStringLiteral("Screenshots"));
    m_grid = new QGridLayout(m_gridContent);
    m_grid->setContentsMargins(24, 16, 24, 16);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    // Equal stretch and a 10 px minimum split the width evenly and let both columns shrink with a
    // narrow panel, down to the cards' 10 px minimum width.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(0, 10);
    m_grid->setColumnMinimumWidth(1, 10);
    // Top alignment keeps a few cards at the top instead of spreading them down the page.
    m_grid->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_gridContent);
    // setWidget() makes the content paint its own background; the glass must show through.
    m_gridContent->setAutoFillBackground(false);
    return m_scroll;
}

QWidget* ScreenshotHistoryView::buildFooter() {
    m_footer = new QWidget(this);
    auto* row = new QHBoxLayout(m_footer);
    row->setContentsMargins(sideMargin, 10, sideMargin, 10);
    // Centred; hints that do not fit the panel's width are left out whole, never cut.
    auto* hintRow = new HintRow(m_footer);
    hintRow->setSpacing(16);
    hintRow->setHorizontalAlignment(Qt::AlignHCenter);
    row->addWidget(hintRow);
    const QList<std::pair<QString, QString>> hints = {
        {QStringLiteral("Hold to preview"), QStringLiteral("eye")},
        {QStringLiteral("Click to copy"), QStringLiteral("doc.on.doc")},
        // The arrow that starts these words is their symbol: drawn once more beside them, it
        // would read "← ← Swipe to pin".
        {QStringLiteral("← Swipe to pin"), QString()},
        {QStringLiteral("→ Swipe to delete"), QString()},
    };
    for (const auto& [title, symbol] : hints) {
        auto* hint = new QWidget(hintRow);
        auto* pair = new QHBoxLayout(hint);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        // Each icon is kept with its symbol name, so restyle can redraw it in the current colour
        // and pixel ratio.
        if (!symbol.isEmpty()) {
            auto* icon = new QLabel(hint);
            pair->addWidget(icon);
            m_footerIcons.append({icon, symbol});
        }
        auto* text = textLabel(title, 10, QFont::Normal, hint);
        pair->addWidget(text);
        hintRow->addHint(hint);
        m_footerTexts.append(text);
    }
    return m_footer;
}

QList<ScreenshotCard*> ScreenshotHistoryView::cards() const {
    // Cards follow the model's list order, not the hash's, so positions match the grid; items
    // without a card are skipped.
    QList<ScreenshotCard*> ordered;
    for (const ScreenshotItem& each : m_model->screenshots()) {
        if (ScreenshotCard* card = m_cards.value(each.id))
            ordered.append(card);
    }
    return ordered;
}

QLabel* ScreenshotHistoryView::stateTitle() const {
    return m_state->titleLabel();
}

QLabel* ScreenshotHistoryView::stateLine() const {
    return m_state->lineLabel();
}

QWidget* ScreenshotHistoryView::closeButton() const {
    return m_header->closeButton();
}

void ScreenshotHistoryView::refreshBody() {
    switch (m_model->body()) {
    case ScreenshotPageModel::Body::Disabled:
        m_state->setTexts(QStringLiteral("camera.viewfinder"),
                          QStringLiteral("Screenshot History is disabled"),
                          QStringLiteral("Please turn it on in Settings"));
        // The disabled state is clickable only when there is a settings callback to call.
        m_state->setClickable(bool(m_openSettings));
        m_body->setCurrentIndex(0);
        break;
    case ScreenshotPageModel::Body::Empty:
        m_state->setTexts(QStringLiteral("camera.viewfinder"), QStringLiteral("No screenshots yet"),
                          QStringLiteral("Take a screenshot and it will appear here"));
        m_state->setClickable(false);
        m_body->setCurrentIndex(0);
        break;
    case ScreenshotPageModel::Body::Grid:
        m_body->setCurrentIndex(gridBody);
        break;
    }
    // In the grid the description is empty; in a state it reads, for example, "No screenshots yet.
    // Take a screenshot and it will appear here".
    setAccessibleDescription(m_body->currentIndex() == gridBody
                                 ? QString()
                                 : m_state->titleLabel()->text() + QStringLiteral(". ") +
                                       m_state->lineLabel()->text());
    // The page that had the keyboard gives it to the first card that comes; a card that had it and
    // went (or hid with the grid) leaves it with the page.
    QWidget* focus = QApplication::focusWidget();
    // Focus moves only while the page is visible, and then only when the page itself holds focus,
    // when focus lies outside the page, or when the focused child is hidden. A null focus widget
    // counts as outside, and the check stops before it would be dereferenced.
    if (isVisible() && (focus == this || !isAncestorOf(focus) || !focus->isVisible()))
        takeKeyboard();
}

void ScreenshotHistoryView::refreshCards() {
    const QList<ScreenshotItem>& items = m_model->screenshots();
    QSet<QUuid> listed;
    for (const ScreenshotItem& each : items)
        listed.insert(each.id);
    // The first pass removes cards whose id is no longer listed. deleteLater defers the deletion
    // to the event loop, so a card whose own handler led here is not destroyed under it.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        m_grid->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        it = m_cards.erase(it);
    }
    // The second pass places each listed card at row index / 2, column index % 2: index 5 goes to
    // row 2, column 1. An existing card is taken out and added again, so a reordering moves it.
    for (int index = 0; index < items.size(); ++index) {
        const QUuid id = items.at(index).id;
        ScreenshotCard* card = m_cards.value(id);
        if (!card) {
            card = new ScreenshotCard(*m_model, id, m_gridContent);
            connect(card, &ScreenshotCard::stepRequested, this,
                    [this, card](int step) { focusCard(cards().indexOf(card) + step); });
            // The filter watches for FocusIn, so a card that gains focus is scrolled into view.
            card->installEventFilter(this);
            m_cards.insert(id, card);
        } else {
            m_grid->removeWidget(card);
        }
        card->setIndex(index);
        card->setDark(m_dark);
        card->refresh();
        m_grid->addWidget(card, index / ScreenshotCard::columns, index % ScreenshotCard::columns);
        card->show();
    }
    refreshBody();
}

void ScreenshotHistoryView::takeKeyboard() {
    // When there is no card, or the grid is not showing, the page itself takes the keyboard.
    if (!focusCard(0))
        setFocus(Qt::OtherFocusReason);
}

bool ScreenshotHistoryView::focusCard(int index) {
    const QList<ScreenshotCard*> ordered = cards();
    // Targets out of range are refused: with 3 cards, Down from index 2 asks for index 4 and
    // nothing happens.
    if (index < 0 || index >= ordered.size() || m_body->currentIndex() != gridBody)
        return false;
    ordered.at(index)->setFocus(Qt::OtherFocusReason);
    return true;
}

void ScreenshotHistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard lands on the first card, or on the page when there is none, so that a screen
    // reader says where the user is; once the page switch is over, as the other pages do.
    QTimer::singleShot(0, this, [self = QPointer<ScreenshotHistoryView>(this)] {
        // The QPointer check skips the call if the page has been deleted meanwhile, and nothing
        // moves if focus is already inside the page.
        if (self && self->isVisible() && !self->isAncestorOf(QApplication::focusWidget()))
            self->takeKeyboard();
    });
}

bool ScreenshotHistoryView::eventFilter(QObject* watched, QEvent* event) {
    // A card reached by the keys scrolls into view.
    if (event->type() == QEvent::FocusIn) {
        if (auto* card = qobject_cast<ScreenshotCard*>(watched))
            m_scroll->ensureWidgetVisible(card, 0, 16);
    }
    // The event is not consumed; the card still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void ScreenshotHistoryView::refreshPreview(bool animated) {
    const std::optional<QUuid> shown = m_model->previewId();
    if (shown) {
        m_preview->setGeometry(rect());
        m_preview->showItem(*shown);
        // Only the first showing raises and animates the preview; a change of item while it is
        // visible only swaps its content.
        if (!m_preview->isVisible()) {
            m_preview->show();
            m_preview->raise();
            if (animated)
                m_previewTransition->enter(m_preview, {0.0, 1.0, {}}, previewMs, QEasingCurve::OutCubic);
        }
        return;
    }
    if (!m_preview->isVisible())
        return;
    if (animated)
        m_previewTransition->leave(m_preview, {0.0, 1.0, {}}, previewMs, QEasingCurve::OutCubic);
    m_preview->hide();
    m_preview->showItem(QUuid());
}

void ScreenshotHistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The preview follows the page's size, so it always covers the whole page.
    m_preview->setGeometry(rect());
}

void ScreenshotHistoryView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the page ends every press: no preview opens behind the user's back.
    m_model->leave();
}

void ScreenshotHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change makes the page re-read the scheme's dark flag and restyle.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyAppearance();
}

void ScreenshotHistoryView::applyAppearance() {
    m_dark = m_scheme.isDark();
    restyle();
}

void ScreenshotHistoryView::restyle() {
    using OverlayPalette::withAlpha;
    const QColor primary = OverlayPalette::primaryText(m_dark);
    m_header->setColors(primary, OverlayPalette::mint(m_dark));
    setTextColor(m_subtitle, OverlayPalette::dimmedText(m_dark, 0.5));
    setTextColor(m_hint, OverlayPalette::dimmedText(m_dark, 0.35));
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, OverlayPalette::pageDivider(m_dark));
    m_divider->setPalette(dividerPalette);
    const qreal ratio = devicePixelRatioF();
    m_state->setDarkScheme(m_dark);
    // Footer icons are rendered again at the current pixel ratio, which may change when the page
    // moves to another screen.
    for (const auto& [icon, symbol] : std::as_const(m_footerIcons))
        icon->setPixmap(ScreenshotLook::symbol(symbol, 10, withAlpha(primary, 0.5), ratio));
    for (QLabel* text : std::as_const(m_footerTexts))
        setTextColor(text, OverlayPalette::dimmedText(m_dark, 0.5));
    for (ScreenshotCard* card : std::as_const(m_cards))
        card->setDark(m_dark);
}
