#include "Features/Overlay/Todo/TodoRowList.h"

#include "Features/Overlay/Todo/TodoRow.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int openRowInset = 2;
constexpr int doneRowPadding = 4;
constexpr int doneGroupSpacing = 8;
constexpr int doneRowSpacing = 4;
constexpr int autoScrollMargin = 28;
constexpr int autoScrollIntervalMs = 30;
} // namespace

TodoRow* TodoRowList::row(const QUuid& id) const {
    return m_rows.value(RowKey{id, 0});
}

TodoRowList::TodoRowList(bool inDoneTab, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_inDoneTab(inDoneTab) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_dropIndicator = new QFrame(this);
    m_dropIndicator->setFixedHeight(2);
    m_dropIndicator->hide();
    // While a dragged row is held near the top or bottom of the visible part, the list scrolls.
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(autoScrollIntervalMs);
    connect(m_autoScroll, &QTimer::timeout, this, &TodoRowList::autoScroll);
}

TodoRowList::~TodoRowList() = default;

void TodoRowList::setEntries(const QList<Entry>& entries) {
    if (isGestureRunning()) {
        m_pending = entries;
        return;
    }
    m_pending.reset();
    apply(entries);
}

void TodoRowList::applyPending() {
    if (!m_pending || isGestureRunning())
        return;
    const QList<Entry> entries = *std::exchange(m_pending, std::nullopt);
    apply(entries);
}

QList<TodoRow*> TodoRowList::rows() const {
    return m_order;
}

QStringList TodoRowList::headings() const {
    QStringList texts;
    for (const QLabel* heading : m_headings)
        texts.append(heading->text());
    return texts;
}

void TodoRowList::apply(const QList<Entry>& entries) {
    // The same rows under the same headings (a tick, an edited text): update the rows alone.
    QList<Shape> shape;
    shape.reserve(entries.size());
    for (const Entry& entry : entries)
        shape.append({entry.item.id, entry.heading, entry.firstGroup});
    if (shape == m_shape && m_order.size() == entries.size()) {
        for (int i = 0; i < entries.size(); ++i) {
            m_order[i]->setItem(entries[i].item);
            m_order[i]->setHovered(entries[i].item.id == m_hoveredId);
        }
        return;
    }
    m_shape = shape;

    // Take everything out of the layout; the row widgets themselves stay, with their state.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    qDeleteAll(m_headings);
    m_headings.clear();

    // Keyed by id and occurrence: a file may hold two tasks with one id, and each keeps its row.
    QHash<RowKey, TodoRow*> kept;
    QHash<QUuid, int> occurrences;
    QList<TodoRow*> order;
    const QFont baseFont = font();
    m_layout->addSpacing(m_inDoneTab ? 0 : openRowInset);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (m_inDoneTab && i > 0)
            m_layout->addSpacing(entry.heading ? doneGroupSpacing : doneRowSpacing);
        if (entry.heading) {
            auto* heading = new QLabel(*entry.heading, this);
            heading->setTextFormat(Qt::PlainText);
            QFont headingFont = baseFont;
            headingFont.setPixelSize(12);
            headingFont.setWeight(QFont::DemiBold);
            heading->setFont(headingFont);
            QColor color = m_primaryText;
            color.setAlphaF(0.5);
            QPalette palette = heading->palette();
            palette.setColor(QPalette::WindowText, color);
            heading->setPalette(palette);
            heading->setContentsMargins(16, entry.firstGroup ? 0 : 12, 16, 4);
            m_layout->addWidget(heading);
            m_layout->addSpacing(doneRowSpacing);
            m_headings.append(heading);
        }
        const RowKey key{entry.item.id, occurrences[entry.item.id]++};
        TodoRow* row = m_rows.take(key);
        if (!row)
            row = createRow(entry.item);
        row->setItem(entry.item);
        row->setHovered(entry.item.id == m_hoveredId);
        kept.insert(key, row);
        order.append(row);
        if (m_inDoneTab)
            m_layout->addSpacing(doneRowPadding);
        m_layout->addWidget(row);
        m_layout->addSpacing(m_inDoneTab ? doneRowPadding : 2 * openRowInset);
    }
    m_layout->addStretch(1);

    // Rows whose task left this list go on the next turn, never inside their own event handler.
    for (TodoRow* gone : std::as_const(m_rows)) {
        gone->hide();
        gone->deleteLater();
    }
    m_rows = std::move(kept);
    m_order = std::move(order);
}

TodoRow* TodoRowList::createRow(const TodoItem& item) {
    auto* row = new TodoRow(item, m_inDoneTab, m_clock, this);
    row->setColors(m_primaryText, m_accent);
    row->setReorderable(m_reorderable);
    const QUuid id = item.id;
    connect(row, &TodoRow::toggled, this, [this, id] { Q_EMIT rowToggled(id); });
    connect(row, &TodoRow::textEdited, this,
            [this, id](const QString& text) { Q_EMIT rowTextEdited(id, text); });
    connect(row, &TodoRow::swipedRight, this, [this, id] { Q_EMIT rowSwipedRight(id); });
    connect(row, &TodoRow::swipedLeft, this, [this, id] { Q_EMIT rowSwipedLeft(id); });
    connect(row, &TodoRow::tapped, this, [this, id] { Q_EMIT rowTapped(id); });
    connect(row, &TodoRow::hoverChanged, this,
            [this, id](bool hovered) { Q_EMIT rowHoverChanged(id, hovered); });
    connect(row, &TodoRow::editingChanged, this, [this, id, row] {
        if (!row->isEditing())
            Q_EMIT rowEditingFinished(id);
    });
    connect(row, &TodoRow::reorderStarted, this, [this, row] { beginReorder(row); });
    connect(row, &TodoRow::reorderMoved, this, &TodoRowList::moveReorder);
    connect(row, &TodoRow::reorderFinished, this, &TodoRowList::endReorder);
    connect(row, &TodoRow::gestureFinished, this, &TodoRowList::applyPending, Qt::QueuedConnection);
    return row;
}

void TodoRowList::setColors(const QColor& primaryText, const QColor& accent) {
    m_primaryText = primaryText;
    m_accent = accent;
    for (TodoRow* row : std::as_const(m_order))
        row->setColors(primaryText, accent);
    for (QLabel* heading : std::as_const(m_headings)) {
        QColor color = primaryText;
        color.setAlphaF(0.5);
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, color);
        heading->setPalette(palette);
    }
    m_dropIndicator->setStyleSheet(QStringLiteral("background: %1;").arg(accent.name()));
}

void TodoRowList::setHoveredId(const QUuid& id) {
    m_hoveredId = id;
    for (TodoRow* row : std::as_const(m_order))
        row->setHovered(row->item().id == id);
}

void TodoRowList::setReorderable(bool reorderable) {
    m_reorderable = reorderable;
    for (TodoRow* row : std::as_const(m_order))
        row->setReorderable(reorderable);
}

bool TodoRowList::isGestureRunning() const {
    if (m_reorderRow)
        return true;
    return std::any_of(m_order.cbegin(), m_order.cend(),
                       [](const TodoRow* row) { return row->isGestureRunning(); });
}

QSize TodoRowList::minimumSizeHint() const {
    // The layout would ask for the height of every text wrapped at the narrowest width; the
    // scroll area sizes the list by its height for the actual width instead.
    return QSize(m_layout->minimumSize().width(), 0);
}

void TodoRowList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT backgroundClicked();
    QWidget::mousePressEvent(event);
}

void TodoRowList::beginReorder(TodoRow* row) {
    m_reorderRow = row;
    m_reorderFrom = int(m_order.indexOf(row));
    m_reorderGrabY = mapFromGlobal(QCursor::pos()).y() - row->y();
    row->raise();
}

void TodoRowList::moveReorder(const QPointF& globalPosition) {
    if (!m_reorderRow)
        return;
    m_reorderPointer = globalPosition;
    if (!m_autoScroll->isActive())
        m_autoScroll->start();
    const QPoint local = mapFromGlobal(globalPosition.toPoint());
    m_reorderRow->move(m_reorderRow->x(), local.y() - m_reorderGrabY);

    const int index = insertionIndex(globalPosition);
    const int y = index < m_order.size() ? m_order[index]->y() - openRowInset
                                         : m_order.last()->geometry().bottom() + openRowInset;
    m_dropIndicator->setGeometry(16, y - 1, width() - 32, 2);
    m_dropIndicator->show();
    m_dropIndicator->raise();
}

void TodoRowList::endReorder(const QPointF& globalPosition) {
    if (!m_reorderRow)
        return;
    const int from = m_reorderFrom;
    const int to = insertionIndex(globalPosition);
    const QUuid id = m_reorderRow->item().id;
    const bool atEnd = to >= m_order.size();
    const QUuid targetId = m_order.isEmpty() ? QUuid() : m_order[atEnd ? m_order.size() - 1 : to]->item().id;
    m_reorderRow.clear();
    m_reorderFrom = -1;
    m_autoScroll->stop();
    m_dropIndicator->hide();
    m_layout->invalidate();
    if (from >= 0 && to != from && to != from + 1)
        Q_EMIT rowMoved(id, targetId, atEnd);
    applyPending();
}

void TodoRowList::autoScroll() {
    auto* scroll = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!m_reorderRow || !scroll) {
        m_autoScroll->stop();
        return;
    }
    const int y = scroll->viewport()->mapFromGlobal(m_reorderPointer.toPoint()).y();
    const int height = scroll->viewport()->height();
    int step = 0;
    if (y < autoScrollMargin)
        step = -std::max(2, (autoScrollMargin - y) / 2);
    else if (y > height - autoScrollMargin)
        step = std::max(2, (y - (height - autoScrollMargin)) / 2);
    QScrollBar* bar = scroll->verticalScrollBar();
    const int before = bar->value();
    if (step != 0)
        bar->setValue(before + step);
    if (bar->value() != before)
        moveReorder(m_reorderPointer);
}

// The offset, in the list before the move, of the row the dragged one should stand before (the
// count for the end).
int TodoRowList::insertionIndex(const QPointF& globalPosition) const {
    const int y = mapFromGlobal(globalPosition.toPoint()).y();
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == m_reorderRow)
            continue;
        const QRect geometry = m_order[i]->geometry();
        if (y < geometry.center().y())
            return i;
    }
    return int(m_order.size());
}
