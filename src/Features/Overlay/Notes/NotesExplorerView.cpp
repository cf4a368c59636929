#include "Features/Overlay/Notes/NotesExplorerView.h"

#include "Features/Overlay/Chrome/ControlHint.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/ExplorerNoteDelegate.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagFilterBar.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/RowActions.h"
#include "Platform/Clock.h"
#include "Views/Animation/LiftAnimator.h"
#include "Views/Animation/ScrollAnimator.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/FocusRegions.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The rounded, faintly lit strip under the search field.
class SearchStrip : public QWidget {
public:
    SearchStrip(const QColor& fill, QWidget* parent) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_fill;
};

QString colourStyle(QColor colour) {
    return QStringLiteral("color: %1").arg(colour.name(QColor::HexArgb));
}
} // namespace

NotesExplorerView::NotesExplorerView(TagFilter* filter, NoteStore& store, Clock& clock, bool dark,
                                     QWidget* parent)
    : QWidget(parent), m_filter(filter), m_model(new ExplorerModel(filter, store, this)),
      m_filterBar(new TagFilterBar(filter, TagFilterBar::Place::Explorer, dark, this)),
      m_search(new QLineEdit(this)), m_sort(new FlatIconButton(this)), m_stack(new QStackedWidget(this)),
      m_list(new QListView(m_stack)),
      m_delegate(new ExplorerNoteDelegate(
          [this](const QUuid& id) { return id == m_swipedId ? m_swipe->offset() : 0.0; },
          [this](const QUuid& id) { return m_lift->level(id); }, SwipeGesture::explorerRow().threshold, dark,
          this)),
      m_empty(new QWidget(m_stack)), m_emptySymbol(new QLabel(m_empty)), m_emptyTitle(new QLabel(m_empty)),
      m_emptySubtitle(new QLabel(m_empty)), m_clock(clock), m_dark(dark),
      m_swipe(new RowSwipe(SwipeGesture::explorerRow(), clock, this)), m_lift(new LiftAnimator(liftMs, this)),
      m_scroller(new ScrollAnimator(m_list->verticalScrollBar(), this)),
      m_sortTurn(new QVariantAnimation(this)) {
    connect(m_swipe, &RowSwipe::offsetChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_swipe, &RowSwipe::released, this, &NotesExplorerView::act);
    // The swiped row is known until it is back at rest.
    connect(m_swipe, &RowSwipe::settled, this, [this] { m_swipedId = QUuid(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_filterBar);

    // The search field on a rounded, faintly lit strip.
    auto* searchRow = new SearchStrip(OverlayPalette::searchFieldFill(dark), this);
    searchRow->setObjectName(QStringLiteral("explorerSearchRow"));
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    searchLayout->setSpacing(8);
    auto* magnifier = new QLabel(searchRow);
    magnifier->setPixmap(ListStyle::symbolPixmap(QStringLiteral("magnifyingglass"), QSize(14, 14),
                                                 OverlayPalette::secondaryText(dark), devicePixelRatioF()));
    searchLayout->addWidget(magnifier);
    m_search->setPlaceholderText(QStringLiteral("Search notes"));
    m_search->setAccessibleName(QStringLiteral("Search notes"));
    FocusRegions::mark(m_search);
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; %1 }")
                                .arg(colourStyle(OverlayPalette::primaryText(dark))));
    searchLayout->addWidget(m_search, 1);
    searchLayout->addSpacing(8);
    m_sort->setAutoRaise(true);
    m_sort->setAccessibleName(QStringLiteral("Sort by time"));
    m_sort->setFocusPolicy(Qt::NoFocus);
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sort->setIconSize(QSize(16, 16));
    // The panel's own hint, as every control of the panel has, not the desktop's tooltip.
    m_sortHint = new ControlHint(*m_sort, clock, QString(), dark);
    searchLayout->addWidget(m_sort);
    auto* searchHolder = new QWidget(this);
    auto* holderLayout = new QHBoxLayout(searchHolder);
    holderLayout->setContentsMargins(12, 0, 12, 0);
    holderLayout->addWidget(searchRow);
    layout->addWidget(searchHolder);

    m_list->setModel(m_model);
    m_list->setAccessibleName(QStringLiteral("Notes"));
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(false);
    // Rows are laid out in batches, so a list of many notes never blocks typing.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::apply(m_list);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The list's current item follows the selection for screen readers only; the list glides to
    // it on its own.
    m_list->setAutoScroll(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    m_stack->addWidget(m_list);

    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(24, 60, 24, 60);
    emptyLayout->setSpacing(12);
    emptyLayout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    // The subtitle takes the whole width and centres its lines: a wrapping label given only its
    // preferred width would lose its last line.
    emptyLayout->addWidget(m_emptySubtitle);
    emptyLayout->addStretch(1);
    m_emptySymbol->setContentsMargins(0, 0, 0, 8);
    m_emptyTitle->setFont(ListStyle::font(16, QFont::DemiBold));
    m_emptySubtitle->setFont(ListStyle::font(13));
    m_emptySubtitle->setAlignment(Qt::AlignCenter);
    m_emptySubtitle->setWordWrap(true);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    connect(m_search, &QLineEdit::textChanged, m_model, &ExplorerModel::setQuery);
    connect(m_sort, &QToolButton::clicked, m_model, &ExplorerModel::toggleSortOrder);
    connect(m_model, &ExplorerModel::sortDescendingChanged, this, &NotesExplorerView::refreshSortButton);
    connect(m_model, &QAbstractItemModel::modelReset, this, &NotesExplorerView::refreshEmptyState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &NotesExplorerView::refreshEmptyState);
    // A change of notes (not of the search) makes the list lay its rows out again, from the top
    // and in batches; the list keeps its place rather than jumping to the top.
    connect(m_model, &ExplorerModel::notesAboutToChange, this, &NotesExplorerView::keepScrollPosition);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &NotesExplorerView::catchUpScrolling);
    connect(m_model, &ExplorerModel::selectedNoteIdChanged, this, [this](const QUuid& id) {
        refreshLift();
        scrollToSelection(id);
        showSelectionToReaders(true);
    });
    // The list's selection follows rows that move or go by itself; after a reset of the rows the
    // selected card is found again, quietly.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showSelectionToReaders(false); });
    connect(m_model, &ExplorerModel::hoverNoteIdChanged, this, &NotesExplorerView::refreshLift);
    // The keys asked for a note's swipes: a menu of them under its card.
    connect(m_model, &ExplorerModel::actionsRequested, this, [this](const QUuid& id) {
        const int row = m_model->rowOf(id);
        if (row >= 0)
            RowActions::open(m_list->viewport(), m_list->visualRect(m_model->index(row)),
                             m_model->noteActions(id));
    });
    connect(m_lift, &LiftAnimator::levelChanged, this, [this](const QUuid& id) {
        const int row = m_model->rowOf(id);
        if (row < 0)
            return;
        // The shadow and the growth reach past the row, into its neighbours.
        const int reach = ExplorerNoteDelegate::liftReach;
        m_list->viewport()->update(
            m_list->visualRect(m_model->index(row)).adjusted(-reach, -reach, reach, reach));
    });
    m_sortTurn->setDuration(sortTurnMs);
    m_sortTurn->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_sortTurn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { paintSortArrow(value.toDouble()); });
    refreshSortButton();
    refreshEmptyState();
}

NotesExplorerView::~NotesExplorerView() = default;

QStringList NotesExplorerView::emptyMessage() const {
    if (m_stack->currentWidget() != m_empty)
        return {};
    return {m_emptyTitle->text(), m_emptySubtitle->text()};
}

void NotesExplorerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The explorer always comes on screen with the search field focused.
    QTimer::singleShot(0, m_search, [search = QPointer<QLineEdit>(m_search)] {
        // Unless another page has taken the explorer's place meanwhile.
        if (search && search->isVisible())
            search->setFocus(Qt::OtherFocusReason);
    });
    m_search->setFocus(Qt::OtherFocusReason);
}

void NotesExplorerView::refreshEmptyState() {
    if (m_model->rowCount() > 0) {
        m_stack->setCurrentWidget(m_list);
        return;
    }
    const bool dark = m_dark;
    const ExplorerModel::EmptyState state = m_model->emptyState();
    QColor base = OverlayPalette::primaryText(dark);
    base.setAlphaF(0.6f * 0.5f);
    m_emptySymbol->setPixmap(ListStyle::symbolPixmap(state.symbol, QSize(48, 48), base, devicePixelRatioF()));
    m_emptyTitle->setText(state.title);
    base.setAlphaF(0.6f);
    m_emptyTitle->setStyleSheet(colourStyle(base));
    m_emptySubtitle->setText(state.subtitle);
    m_emptySubtitle->setStyleSheet(colourStyle(OverlayPalette::dimmedText(dark, 0.6 * 0.7)));
    m_stack->setCurrentWidget(m_empty);
}

void NotesExplorerView::refreshSortButton() {
    const QString order = m_model->sortDescending() ? QStringLiteral("Sort by time: newest first")
                                                    : QStringLiteral("Sort by time: oldest first");
    m_sortHint->setText(order);
    m_sort->setAccessibleDescription(order);
    // The arrow points down while the newest come first and up while the oldest do; the turn
    // itself takes a moment.
    const double target = m_model->sortDescending() ? 0.0 : 180.0;
    if (!isVisible()) {
        m_sortTurn->stop();
        paintSortArrow(target);
        return;
    }
    m_sortTurn->stop();
    m_sortTurn->setStartValue(m_sortAngle);
    m_sortTurn->setEndValue(target);
    m_sortTurn->start();
}

void NotesExplorerView::paintSortArrow(double angle) {
    m_sortAngle = angle;
    const bool dark = m_dark;
    const qreal ratio = devicePixelRatioF();
    const QSize size(16, 16);
    // A mint disc with the arrow cut out of it, so the arrow shows the panel through it whatever
    // the appearance.
    const QPixmap disc = ListStyle::symbolPixmap(QStringLiteral("arrow.down.circle.fill"), size,
                                                 OverlayPalette::mint(dark), ratio);
    if (disc.isNull()) {
        m_sort->setText(angle < 90.0 ? QStringLiteral("↓") : QStringLiteral("↑"));
        return;
    }
    QPixmap icon(size * ratio);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-centre);
    painter.drawPixmap(QPointF(0, 0), disc);
    painter.end();
    m_sort->setIcon(QIcon(icon));
}

void NotesExplorerView::refreshLift() {
    QList<QUuid> active;
    for (const QUuid& id : {m_model->selectedNoteId(), m_model->hoverNoteId()}) {
        if (!id.isNull())
            active.append(id);
    }
    // A click and the reselection after a deletion change the look at once; the pointer and the
    // keys ease it.
    m_lift->setLiftedOnly(active, !m_clicking && !m_model->isReselecting());
}

void NotesExplorerView::keepScrollPosition() {
    if (m_keptScroll < 0)
        m_keptScroll = m_scroller->targetValue();
    QTimer::singleShot(0, this, &NotesExplorerView::catchUpScrolling);
}

void NotesExplorerView::catchUpScrolling() {
    QScrollBar* bar = m_list->verticalScrollBar();
    if (m_keptScroll >= 0 && m_keptScroll <= bar->maximum() && !m_scroller->isRunning()) {
        bar->setValue(m_keptScroll);
        m_keptScroll = -1;
    }
    if (!m_pendingReveal.isNull())
        scrollToSelection(m_pendingReveal);
}

void NotesExplorerView::scrollToSelection(const QUuid& id) {
    m_pendingReveal = QUuid();
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    m_keptScroll = -1;
    // A row the list has not laid out yet has no place; it is shown once it has one.
    if (m_list->visualRect(m_model->index(row)).isEmpty()) {
        m_pendingReveal = id;
        return;
    }
    // Let the view work out where the card would be centred, then glide there from here.
    QScrollBar* bar = m_list->verticalScrollBar();
    m_scroller->stop();
    const int from = bar->value();
    m_list->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    const int to = bar->value();
    bar->setValue(from);
    m_scroller->scrollTo(to, selectionScrollMs, QEasingCurve::OutCubic);
}

void NotesExplorerView::showSelectionToReaders(bool announce) {
    // The keys that move the selection leave the keyboard in the search field; a screen reader
    // hears the selected card as the list's current, focused item, as in a list that had the
    // keyboard, and the search field again once no card is selected. After the rows were made
    // anew (a search typed) the card is only selected again: the reader stays with the typing.
    const int row = m_model->rowOf(m_model->selectedNoteId());
    const QModelIndex index = row < 0 ? QModelIndex() : m_model->index(row);
    if (announce) {
        AccessibleRoles::setCurrentItem(m_list, index);
        if (!index.isValid())
            AccessibleRoles::announceFocus(QApplication::focusWidget());
    } else if (index.isValid()) {
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
}

void NotesExplorerView::setPointerNote(const QUuid& id) {
    if (id == m_pointerId)
        return;
    const QUuid previous = m_pointerId;
    m_pointerId = id;
    if (!previous.isNull())
        m_model->setPointerInside(previous, false);
    if (!id.isNull())
        m_model->setPointerInside(id, true);
}

bool NotesExplorerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && handleMouse(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool NotesExplorerView::handleMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return true;
        m_swipe->press(mouse->globalPosition());
        m_swipedId = index.data(ExplorerModel::NoteIdRole).value<QUuid>();
        m_pressViewportPosition = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_swipe->move(mouse->globalPosition()))
            return true;
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        setPointerNote(index.isValid() ? index.data(ExplorerModel::NoteIdRole).value<QUuid>() : QUuid());
        const bool overPill =
            index.isValid() &&
            !m_delegate->tagAt(m_list->visualRect(index), index, mouse->position().toPoint()).isEmpty();
        if (overPill)
            m_list->viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_list->viewport()->unsetCursor();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_swipe->isPressed())
            return false;
        m_swipe->release(mouse->globalPosition());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::Leave:
        setPointerNote({});
        return false;
    default:
        return false;
    }
}

void NotesExplorerView::act(SwipeGesture::Outcome outcome) {
    const QUuid id = m_swipedId;
    if (outcome == SwipeGesture::Outcome::Tap) {
        const int row = m_model->rowOf(id);
        const QModelIndex index = row >= 0 ? m_model->index(row) : QModelIndex();
        const QString tag = index.isValid()
                                ? m_delegate->tagAt(m_list->visualRect(index), index, m_pressViewportPosition)
                                : QString();
        if (!tag.isEmpty()) {
            m_model->filterByTag(tag);
        } else {
            // Opening the note may close the explorer before this returns.
            const QPointer<NotesExplorerView> self(this);
            m_clicking = true;
            m_model->clickNote(id);
            if (self)
                m_clicking = false;
        }
    } else if (outcome == SwipeGesture::Outcome::Right) {
        m_model->deleteNote(id);
    } else if (outcome == SwipeGesture::Outcome::Left) {
        m_model->pinNote(id);
    }
}
