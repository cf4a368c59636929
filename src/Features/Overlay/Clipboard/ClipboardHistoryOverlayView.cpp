/*
 * Builds the clipboard history page and connects it to its ClipboardPageModel. A stacked widget
 * holds the list of entries over an empty-state panel, with a header above and a footer of hints
 * below. Mouse events on the list viewport are filtered into a RowSwipe gesture, and its release
 * outcome becomes a copy, pin or save on the model. Keys first scroll an entry shown whole, then
 * go to the model. The model's signals drive the view back: the empty state, a gliding scroll to
 * the selection, the screen reader's current item, the action menu, and a row growing to its whole
 * text.
 */
#include "Features/Overlay/Clipboard/ClipboardHistoryOverlayView.h"

#include "Features/Overlay/Clipboard/ClipboardRowDelegate.h"
#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Shared/KeyHold.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/RowActions.h"
#include "Views/Animation/ScrollAnimator.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/HintRow.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Gestures/RowSwipe.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Sets the text colour over a transparent background; HexArgb keeps the alpha that the palette's
// scaledAlpha and dimmedText values carry.
QString colourStyle(const QColor& colour) {
    return QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb));
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    return result;
}

} // namespace

ClipboardHistoryOverlayView::ClipboardHistoryOverlayView(const Dependencies& dependencies,
                                                         std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)),
      m_model(
          new ClipboardPageModel(dependencies.manager, dependencies.pasteboard, dependencies.notes, this)),
      m_panel(dependencies.panel),
      m_gesture(new RowSwipe(SwipeGesture::clipboardRow(), dependencies.clock, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Clipboard History"));
    // The scheme is read only here; restyle and the delegate use this one value.
    m_dark = dependencies.scheme.isDark();
    // The delegate gets a callback rather than a value, so every paint reads the current pressed
    // or held row. It must exist before buildUi, which installs it on the list.
    m_delegate = new ClipboardRowDelegate([this] { return activeRow(); }, m_dark, this);
    // The connections below reach m_list and its viewport, so the widgets must be built first.
    buildUi();

    // m_onClose may be an empty function, so it is checked before the call.
    connect(m_model, &ClipboardPageModel::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_model, &ClipboardPageModel::emptyChanged, this,
            &ClipboardHistoryOverlayView::refreshEmptyState);
    connect(m_model, &ClipboardPageModel::scrollToRowRequested, this,
            &ClipboardHistoryOverlayView::scrollToRow);
    // A moved selection is announced as the list's current item; after a model reset it is only
    // selected again, without an announcement.
    connect(m_model, &ClipboardPageModel::selectedIndexChanged, this,
            [this] { showSelectionToReaders(true); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showSelectionToReaders(false); });

    // Each change in the sideways offset repaints the viewport, so the pressed card follows the
    // pointer.
    connect(m_gesture, &RowSwipe::offsetChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    // The gesture's hold opens or closes the row of the card pressed now, which is m_activeId.
    connect(m_gesture, &RowSwipe::expandedChanged, this,
            [this](bool expanded) { resizeHeldRow(m_activeId, expanded); });
    // The keys asked for an entry's actions: a menu of them under its row.
    connect(m_model, &ClipboardPageModel::actionsRequested, this, [this](int row) {
        // The row comes from the model's selection, which handleKey has already checked to be in
        // range.
        const QModelIndex index = m_model->index(row);
        RowActions::open(m_list->viewport(), m_list->visualRect(index),
                         m_model->entryActions(index.data(ClipboardPageModel::IdRole).value<QUuid>()));
    });
    // An entry shown whole from the keys holds them until the key that closes it (Escape too).
    connect(m_model, &ClipboardPageModel::shownWholeChanged, this, [this](const QUuid& id) {
        // shownWholeChanged fires on both opening and closing. Comparing the id with shownWhole()
        // tells which: opening makes the two equal, and closing has already set shownWhole() to
        // null.
        const bool shown = m_model->shownWhole() == id;
        KeyHold::set(this, shown);
        resizeHeldRow(id, shown);
    });
    // act still reads m_activeId here; the settled handler below clears it only after the card is
    // back at rest.
    connect(m_gesture, &RowSwipe::released, this, &ClipboardHistoryOverlayView::act);
    // The pressed row is known until it is back at rest.
    connect(m_gesture, &RowSwipe::settled, this, [this] { m_activeId = QUuid(); });

    // Styling needs the built widgets. refreshEmptyState then picks the list or the empty panel
    // for the starting history.
    restyle();
    refreshEmptyState();
}

ClipboardHistoryOverlayView::~ClipboardHistoryOverlayView() = default;

void ClipboardHistoryOverlayView::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, this);

    layout->addWidget(buildHeader());

    m_divider = PageFrame::addDivider(layout, this, 28);

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Rows differ in height, and a held row grows to show its whole text.
    m_list->setUniformItemSizes(false);
    // Rows are laid out in batches, so a long history never holds the page up.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    // Per-pixel scrolling lets ScrollAnimator glide the scroll bar smoothly instead of stepping a
    // row at a time.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The highlight comes from the model's SelectedRole. The view's own selection is set only by
    // showSelectionToReaders, never by clicks.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The page keeps the keyboard, so keys reach this widget's keyPressEvent and not the list's.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(QStringLiteral("Copied texts"));
    // The list's current item follows the selection for screen readers only; the list glides to
    // it on its own.
    m_list->setAutoScroll(false);
    m_list->setFrameShape(QFrame::NoFrame);
    // Tracking sends MouseMove with no button down, which handleMouse turns into hover.
    m_list->setMouseTracking(true);
    // The cards stand 12 px in from the glass's sides.
    m_list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; padding-top: 6px; padding-left: 12px; padding-right: 12px; }"));
    m_list->viewport()->setAutoFillBackground(false);
    // Every mouse and wheel event on the rows passes through eventFilter and handleMouse first.
    m_list->viewport()->installEventFilter(this);
    // The list is added before the empty panel; refreshEmptyState switches between them by widget,
    // not by index.
    m_stack->addWidget(m_list);
    m_stack->addWidget(buildEmptyState());
    layout->addWidget(m_stack, 1);
    // The animator moves the vertical scroll bar that scrollToRow measures against.
    m_scroller = new ScrollAnimator(m_list->verticalScrollBar(), this);

    layout->addWidget(buildFooter());
}

QWidget* ClipboardHistoryOverlayView::buildHeader() {
    m_header = new PageHeader(QStringLiteral("Clipboard History"), this);
    m_closeButton = m_header->closeButton();
    // The close button goes through the model, so the same closeRequested path is used as for
    // Escape.
    connect(m_header, &PageHeader::closeRequested, m_model, &ClipboardPageModel::close);
    return m_header;
}

QWidget* ClipboardHistoryOverlayView::buildEmptyState() {
    m_empty = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(28, 80, 28, 80);
    column->setSpacing(12);
    m_emptySymbol = new QLabel(m_empty);
    m_emptyTitle =
        label(QStringLiteral("No clipboard history yet"), ListStyle::font(15, QFont::Medium), m_empty);
    m_emptySubtitle =
        label(QStringLiteral("Copy some text and it will appear here"), ListStyle::font(13), m_empty);
    m_emptySubtitle->setWordWrap(true);
    m_emptySubtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    column->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    // The whole width: a wrapped label given only its preferred width is cut off below.
    column->addWidget(m_emptySubtitle);
    // The stretch keeps the symbol, title and subtitle at the top of the panel instead of
    // spreading them out.
    column->addStretch(1);
    return m_empty;
}

QWidget* ClipboardHistoryOverlayView::buildFooter() {
    m_footer = new QWidget(this);
    auto* row = new QHBoxLayout(m_footer);
    row->setContentsMargins(28, 12, 28, 16);
    // Hints that do not fit the panel's width are left out whole, never cut.
    auto* hintRow = new HintRow(m_footer);
    hintRow->setSpacing(8);
    row->addWidget(hintRow);
    const QList<std::pair<QString, QString>> hints = {
        {QStringLiteral("Click to copy"), QStringLiteral("cursorarrow.click")},
        {QStringLiteral("Hold to expand"), QStringLiteral("hand.tap")},
        {QStringLiteral("Swipe left to pin"), QStringLiteral("arrow.left")},
        {QStringLiteral("Swipe right to save"), QStringLiteral("arrow.right")},
    };
    for (const auto& [text, symbol] : hints) {
        auto* hint = new QWidget(hintRow);
        auto* pair = new QHBoxLayout(hint);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        auto* symbolLabel = new QLabel(hint);
        // The symbol name is kept on the label so restyle can redraw its pixmap in the current
        // colour and pixel ratio.
        symbolLabel->setProperty("symbol", symbol);
        auto* textLabel = label(text, ListStyle::font(10, QFont::Medium), hint);
        pair->addWidget(symbolLabel);
        pair->addWidget(textLabel);
        hintRow->addHint(hint);
        // restyle walks these pairs to recolour each hint.
        m_hints.append(std::make_pair(symbolLabel, textLabel));
    }
    return m_footer;
}

void ClipboardHistoryOverlayView::restyle() {
    const QColor primary = OverlayPalette::primaryText(m_dark);
    // Pixmaps are drawn at the screen's pixel ratio so symbols stay sharp on high-density
    // displays.
    const qreal ratio = devicePixelRatioF();
    m_header->setColors(primary, OverlayPalette::mint(m_dark));
    m_divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(OverlayPalette::pageDivider(m_dark).name(QColor::HexArgb)));
    m_emptySymbol->setPixmap(ListStyle::symbolPixmap(QStringLiteral("clipboard"), QSize(48, 48),
                                                     OverlayPalette::scaledAlpha(primary, 0.3), ratio));
    m_emptyTitle->setStyleSheet(colourStyle(OverlayPalette::scaledAlpha(primary, 0.7)));
    m_emptySubtitle->setStyleSheet(colourStyle(OverlayPalette::dimmedText(m_dark, 0.5)));
    // A little stronger than the 45 % a blurred material allows: the glass here may not blur.
    const QColor hint = OverlayPalette::scaledAlpha(primary, 0.6);
    for (const auto& [symbol, text] : std::as_const(m_hints)) {
        symbol->setPixmap(
            ListStyle::symbolPixmap(symbol->property("symbol").toString(), QSize(11, 11), hint, ratio));
        text->setStyleSheet(colourStyle(hint));
    }
}

void ClipboardHistoryOverlayView::refreshEmptyState() {
    const bool empty = m_model->isEmpty();
    m_stack->setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_list));
    // The hints describe rows, so the footer is hidden while there are none.
    m_footer->setVisible(!empty);
}

void ClipboardHistoryOverlayView::scrollToRow(int row) {
    // A stale or negative row from the signal is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Let the view work out where the row would be centred, then glide there from here.
    QScrollBar* bar = m_list->verticalScrollBar();
    // The glide is stopped first, so bar->value() is a resting position and the animation cannot
    // move the bar while it is measured.
    m_scroller->stop();
    const int from = bar->value();
    // scrollTo jumps the bar to the centred position only to read it back. For example, from 300
    // it jumps to 740, is set back to 300, and then glides from 300 to 740 over selectionScrollMs.
    m_list->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    const int to = bar->value();
    bar->setValue(from);
    m_scroller->scrollTo(to, selectionScrollMs, QEasingCurve::OutCubic);
}

void ClipboardHistoryOverlayView::showSelectionToReaders(bool announce) {
    // The arrows leave the keyboard with the page; a screen reader hears the selected entry as the
    // list's current, focused item, as in a list that had the keyboard. After the history changed
    // under it the entry is only selected again.
    const int row = m_model->selectedIndex();
    // Selection -1, or a row beyond the list, gives an invalid index.
    const QModelIndex index = row < 0 || row >= m_model->rowCount() ? QModelIndex() : m_model->index(row);
    if (announce) {
        AccessibleRoles::setCurrentItem(m_list, index);
        // With no entry selected, focus is announced on the page itself, since the list has no
        // current item to report.
        if (!index.isValid())
            AccessibleRoles::announceFocus(this);
    } else if (index.isValid()) {
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
}

void ClipboardHistoryOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows that come from the window system, such as a restored window, keep the page's state.
    // Only shows the program itself triggers reset the page.
    if (event->spontaneous())
        return;
    // appear clears the shown-whole entry, the hover and the selection, so the page opens with
    // nothing selected.
    m_model->appear();
    m_panel.enableWindowInteraction();
    m_panel.requestFocus();
    setFocus(Qt::OtherFocusReason);
    // Once more on the next turn, after the page switch has settled.
    QTimer::singleShot(0, this, [self = QPointer<ClipboardHistoryOverlayView>(this)] {
        if (!self)
            return;
        self->m_model->setHovered(-1, false);
        self->m_panel.enableWindowInteraction();
        self->m_panel.requestFocus();
        self->setFocus(Qt::OtherFocusReason);
    });
}

void ClipboardHistoryOverlayView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Cancelling drops a press that is still held, so no swipe or hold carries over to the next
    // show.
    m_gesture->cancel();
    m_model->disappear();
}

void ClipboardHistoryOverlayView::keyPressEvent(QKeyEvent* event) {
    // Held-text scrolling goes first, because the model's handleKey would close an entry shown
    // whole on any non-modifier key, Up and Down included.
    if (scrollHeldTextByKey(event) || m_model->handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool ClipboardHistoryOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::Resize)
            m_delegate->setRoom(m_list->viewport()->height());
        // A true result stops the list from seeing the event at all.
        if (handleMouse(event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

qreal ClipboardHistoryOverlayView::heldScroll() const {
    return m_heldScroll;
}

ClipboardRowDelegate::ActiveRow ClipboardHistoryOverlayView::activeRow() const {
    // An entry shown whole from the keys is drawn as a held one.
    if (const QUuid whole = m_model->shownWhole(); !whole.isNull())
        return {whole, 0.0, true, m_heldScroll};
    return {m_activeId, m_gesture->offset(), m_gesture->isExpanded(), m_heldScroll};
}

bool ClipboardHistoryOverlayView::scrollHeldText(qreal by) {
    const ClipboardRowDelegate::ActiveRow held = activeRow();
    // With nothing held open, this returns false, so a wheel event falls through and scrolls the
    // list.
    if (!held.expanded || held.id.isNull())
        return false;
    // The delegate clamps the scroll to the held text's length, so repeated scrolling stops at
    // either end.
    m_heldScroll = m_delegate->clampedHeldScroll(m_heldScroll + by);
    m_list->viewport()->update();
    return true;
}

bool ClipboardHistoryOverlayView::scrollHeldTextByKey(const QKeyEvent* event) {
    // Only an entry shown from the keys scrolls, and only with no modifier besides the keypad
    // flag. Any other key returns false and reaches the model, which closes the entry.
    if (m_model->shownWhole().isNull() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const qreal line = QFontMetricsF(m_list->font()).height();
    // A page is the viewport less two lines, but never less than one line. With 16-pixel lines, a
    // 400-pixel viewport scrolls 368 pixels, and a 20-pixel viewport scrolls 16.
    const qreal page = std::max(line, m_list->viewport()->height() - 2 * line);
    switch (event->key()) {
    case Qt::Key_Up:
        return scrollHeldText(-line);
    case Qt::Key_Down:
        return scrollHeldText(line);
    case Qt::Key_PageUp:
        return scrollHeldText(-page);
    case Qt::Key_PageDown:
        return scrollHeldText(page);
    default:
        return false;
    }
}

bool ClipboardHistoryOverlayView::handleMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A click closes the entry the keys showed whole, and is a click as well.
        m_model->closeWhole();
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        // A press between or below rows is consumed but starts nothing.
        if (!index.isValid())
            return true;
        m_activeId = index.data(ClipboardPageModel::IdRole).value<QUuid>();
        // Global positions keep the gesture's distance correct even if the list scrolls under the
        // pointer.
        m_gesture->press(mouse->globalPosition());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_gesture->isPressed()) {
            m_gesture->move(mouse->globalPosition());
            return true;
        }
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        // Off the rows, the hover is cleared. The move returns false, so the list still sees it.
        m_model->setHovered(index.isValid() ? index.row() : -1, index.isValid());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release without a press that started on a row is left to the list.
        if (mouse->button() != Qt::LeftButton || !m_gesture->isPressed())
            return false;
        // Copying back or saving may close the page before this returns.
        m_gesture->release(mouse->globalPosition());
        return true;
    }
    // Double clicks are swallowed, so the list never acts on them; each press already runs through
    // the gesture.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::Wheel: {
        // While a card is held open the wheel scrolls its text, not the list; a notch moves three
        // lines, as the list would.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Pixel deltas are used as given. Otherwise, one notch of 120 with 16-pixel lines gives -1
        // × 3 × 16 = -48, scrolling the held text up by 48 pixels.
        return scrollHeldText(wheel->pixelDelta().isNull() ? -wheel->angleDelta().y() / 120.0 * 3 *
                                                                 QFontMetricsF(m_list->font()).height()
                                                           : -qreal(wheel->pixelDelta().y()));
    }
    case QEvent::Leave:
        // The pointer left the rows, so no row keeps its hover look.
        m_model->setHovered(-1, false);
        return false;
    default:
        return false;
    }
}

double ClipboardHistoryOverlayView::activeOffset() const {
    return m_gesture->offset();
}

void ClipboardHistoryOverlayView::act(SwipeGesture::Outcome outcome) {
    switch (outcome) {
    // Tap copies the entry back, which also asks the page to close.
    case SwipeGesture::Outcome::Tap:
        m_model->copyEntry(m_activeId);
        break;
    case SwipeGesture::Outcome::Left:
        m_model->togglePin(m_activeId);
        break;
    case SwipeGesture::Outcome::Right:
        m_model->saveAsNote(m_activeId);
        break;
    // None does nothing.
    case SwipeGesture::Outcome::None:
        break;
    }
}

void ClipboardHistoryOverlayView::resizeHeldRow(const QUuid& id, bool expanded) {
    // Each open or close starts the held text at its top.
    m_heldScroll = 0;
    if (!expanded)
        m_delegate->forgetHeldText();
    // The row may have left the history already; the viewport is still repainted below.
    const int row = m_model->rowOf(id);
    if (row >= 0) {
        m_delegate->rowResized(m_model->index(row));
        if (expanded) {
            // The whole card in view once the list has made room for it.
            QTimer::singleShot(0, this, [this, id] {
                const int shown = m_model->rowOf(id);
                const ClipboardRowDelegate::ActiveRow held = activeRow();
                if (shown >= 0 && held.id == id && held.expanded)
                    m_list->scrollTo(m_model->index(shown), QAbstractItemView::EnsureVisible);
            });
        }
    }
    m_list->viewport()->update();
}
