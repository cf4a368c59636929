#include "Features/Overlay/Todo/TodoRowList.h"

#include "Features/Overlay/Todo/TodoRow.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Style/OverlayPalette.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Open-tab rows have this space above and below, so neighbours stand 2 * openRowInset apart and
// the drop line sits openRowInset above a row.
constexpr int openRowInset = 2;
// Done-tab rows get this padding above and below. The two spacings that follow come between groups
// (an entry with a heading) and between rows in one group.
constexpr int doneRowPadding = 4;
constexpr int doneGroupSpacing = 8;
constexpr int doneRowSpacing = 4;
constexpr int headingPixelSize = 12;
constexpr int headingTopSpace = 12;
constexpr int headingBottomSpace = 4;
// Inside this many pixels of the viewport's edge a dragged row scrolls the list. With the pointer
// at y = 8 the step is -max(2, 20 / 2) = -10 pixels each 30 ms tick.
constexpr int autoScrollMargin = 28;
constexpr int autoScrollIntervalMs = 30;

// Used both for the heading labels and for headingHeight(), so the layout and the labels agree.
QFont headingFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(headingPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

TodoRowList::TodoRowList(bool inDoneTab, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_inDoneTab(inDoneTab) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets the scroll area ask for the list's height at the width it is about to
    // give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The rows and the day headings between them, in the order they stand.
    AccessibleRoles::markList(this);
    setAccessibleName(inDoneTab ? QStringLiteral("Done tasks") : QStringLiteral("Tasks"));
    // A 2-pixel line marks where a dragged row would land; it is shown only during a reorder.
    m_dropIndicator = new QFrame(this);
    m_dropIndicator->setFixedHeight(2);
    m_dropIndicator->hide();
    // While a dragged row is held near the top or bottom of the visible part, the list scrolls.
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(autoScrollIntervalMs);
    connect(m_autoScroll, &QTimer::timeout, this, &TodoRowList::autoScroll);
    // event() calls watchParent again on each parent change, so the filter follows the list into a
    // new viewport.
    watchParent();
}

TodoRowList::~TodoRowList() = default;

// During a swipe or drag only the newest entries are kept, replacing any earlier pending ones.
// They are applied by applyPending once the gesture ends.
void TodoRowList::setEntries(const QList<Entry>& entries) {
    if (isGestureRunning()) {
        m_pending = entries;
        return;
    }
    m_pending.reset();
    apply(entries);
}

// Called when a gesture ends; it waits again if another row's gesture is still running.
void TodoRowList::applyPending() {
    if (!m_pending || isGestureRunning())
        return;
    // m_pending is cleared before apply runs.
    const QList<Entry> entries = *std::exchange(m_pending, std::nullopt);
    apply(entries);
}

// Finds only the first entry with this id (duplicate counter 0). It gives null while that entry
// has no realized row.
TodoRow* TodoRowList::row(const QUuid& id) const {
    return m_rows.value(RowKey{id, 0});
}

// Only the realized rows, in list order, as sorted by the last realize().
QList<TodoRow*> TodoRowList::rows() const {
    QList<TodoRow*> rows;
    rows.reserve(m_order.size());
    for (const auto& [index, row] : m_order)
        rows.append(row);
    return rows;
}

// Gives every heading in the entries, shown or not.
QStringList TodoRowList::headings() const {
    QStringList texts;
    for (const Entry& entry : m_entries) {
        if (entry.heading)
            texts.append(*entry.heading);
    }
    return texts;
}

// Comes from the layout, so it works for entries without a row, though their heights may still be
// estimates.
std::optional<QRect> TodoRowList::rowRect(const QUuid& id) const {
    const auto found = m_indexOfKey.constFind(RowKey{id, 0});
    if (found == m_indexOfKey.cend())
        return std::nullopt;
    return QRect(0, m_tops[*found], width(), m_heights[*found]);
}

void TodoRowList::apply(const QList<Entry>& entries) {
    m_entries = entries;
    m_keys.clear();
    m_keys.reserve(entries.size());
    m_indexOfKey.clear();
    m_indexOfKey.reserve(entries.size());
    QHash<QUuid, int> twins; // rarely more than empty: ids are unique but for hand-edited files
    for (int i = 0; i < entries.size(); ++i) {
        // Repeated ids get counters 1, 2 and so on. For ids A, B, A the keys are (A,0), (B,0),
        // (A,1), so every entry has its own row and measurement.
        RowKey key{entries[i].item.id, 0};
        if (m_indexOfKey.contains(key))
            key.second = ++twins[key.first];
        m_keys.append(key);
        m_indexOfKey.insert(key, i);
    }
    // Rows whose task left this list go on the next turn, never inside their own event handler.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (m_indexOfKey.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        // The removed row's measurement goes with it, so a task that returns is measured afresh.
        m_measures.remove(it.key());
        it = m_rows.erase(it);
    }
    // Surviving rows take the new item; setItem keeps an open editor's text.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        TodoRow* row = it.value();
        row->setItem(m_entries[m_indexOfKey.value(it.key())].item);
    }
    // A negative layout width means no layout has been made yet, so the widget's current width is
    // used.
    layOut(m_layoutWidth < 0 ? width() : m_layoutWidth);
    realize();
    updateGeometry();
}

// Does not include headingTopSpace; layOut and realize add that for every group but the first.
int TodoRowList::headingHeight() const {
    return QFontMetrics(headingFont(font())).height() + headingBottomSpace;
}

// A row of one line is exact; longer texts are guessed from their length until a widget measures
// them, which happens as soon as they come near the view.
int TodoRowList::estimatedHeight(qsizetype length, const TextMetrics& metrics) const {
    // Example: 120 characters at an average width of 7.7 on a 300-pixel text width take ceil(924 /
    // 300) = 4 lines. With a line spacing of 18 and no leading, that is a text height of 72.
    const int textWidth = std::max(1, m_layoutWidth - TodoRow::textMarginsWidth());
    const qsizetype lines =
        std::max<qsizetype>(1, qsizetype(std::ceil(double(length) * metrics.averageCharWidth / textWidth)));
    return TodoRow::heightForTextHeight(int(lines) * metrics.lineSpacing - metrics.leading);
}

void TodoRowList::layOut(int width) {
    m_layoutWidth = width;
    const int count = int(m_entries.size());
    m_tops.resize(count);
    m_heights.resize(count);
    m_headingTops.resize(count);
    const QFontMetrics fontMetrics(TodoRow::textFont(font()));
    // A little wider than the average, so a guess errs towards more lines.
    const TextMetrics metrics{fontMetrics.averageCharWidth() * 1.1, fontMetrics.lineSpacing(),
                              fontMetrics.leading()};
    // A length of 0 still counts as one line, so this is the height of a one-line row.
    const int oneLine = estimatedHeight(0, metrics);
    // How many characters surely fit on one line at the widened average width. At 300 pixels and
    // 7.7 per character that is 38, and texts up to that length take the one-line height without
    // estimating.
    const int shortText = std::max<int>(
        1, int((m_layoutWidth - TodoRow::textMarginsWidth()) / std::max(1.0, metrics.averageCharWidth)));
    const int heading = headingHeight();
    // Measurements survive only for keys still in the entries. Stale ones are kept too, so realize
    // can compare them and measure again.
    QHash<RowKey, Measure> kept;
    // On the open tab the first row also gets its top inset.
    int y = m_inDoneTab ? 0 : openRowInset;
    for (int i = 0; i < count; ++i) {
        const Entry& entry = m_entries[i];
        const RowKey& key = m_keys[i];
        if (m_inDoneTab && i > 0)
            y += entry.heading ? doneGroupSpacing : doneRowSpacing;
        m_headingTops[i] = -1;
        if (entry.heading) {
            m_headingTops[i] = y;
            // A heading takes its own height, the top space unless it opens the first group, and a
            // row spacing before its first row.
            y += heading + (entry.firstGroup ? 0 : headingTopSpace) + doneRowSpacing;
        }
        if (m_inDoneTab)
            y += doneRowPadding;
        int height = -1;
        if (!m_measures.isEmpty()) {
            const auto measured = m_measures.constFind(key);
            if (measured != m_measures.cend()) {
                const TodoRow* row = m_rows.value(key);
                const bool editing = row && row->isEditing();
                // A measurement counts only at the same width and in the same editing state. While
                // editing, the text is ignored because the editor is one line high.
                if (measured->width == m_layoutWidth && measured->editing == editing &&
                    (editing || measured->text == entry.item.text))
                    height = measured->height;
                kept.insert(key, *measured);
            }
        }
        if (height < 0)
            height = entry.item.text.size() <= shortText ? oneLine
                                                         : estimatedHeight(entry.item.text.size(), metrics);
        m_tops[i] = y;
        m_heights[i] = height;
        // Each row is followed by its bottom padding, and on the open tab also by the next row's
        // top inset.
        y += height + (m_inDoneTab ? doneRowPadding : 2 * openRowInset);
    }
    m_measures = std::move(kept);
    // The total height, which heightForWidth and sizeHint report.
    m_contentHeight = y;
}

// Gives an inclusive range of entry indices; {0, -1} is empty.
std::pair<int, int> TodoRowList::rangeInView() const {
    if (m_entries.isEmpty())
        return {0, -1};
    // What the scroll area's viewport shows of the list, and half a view more on either side.
    QRect view = rect();
    if (const QWidget* viewport = parentWidget())
        view = QRect(mapFromParent(QPoint(0, 0)), viewport->size());
    // The margin is at least 100 pixels, so a small view still prepares rows beyond its edges.
    const int margin = std::max(view.height() / 2, 100);
    const int top = view.top() - margin;
    const int bottom = view.bottom() + margin;
    // The first row whose bottom reaches the view; rows stand in order.
    int first = int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin()) - 1;
    first = std::max(0, first);
    while (first < m_entries.size() && m_tops[first] + m_heights[first] < top)
        ++first;
    int last = first;
    // Extends the range while the next row starts no lower than the bottom.
    while (last + 1 < m_entries.size() && m_tops[last + 1] <= bottom)
        ++last;
    return {first, std::min<int>(last, int(m_entries.size()) - 1)};
}

// Rows kept even when out of view: the one being dragged, one being edited, one in a gesture, and
// the row of the keyboard-focused task.
bool TodoRowList::isPinned(const TodoRow* row) const {
    return row == m_reorderRow || row->isEditing() || row->isGestureRunning() ||
           (!m_focusedId.isNull() && row->item().id == m_focusedId);
}

void TodoRowList::realize() {
    // Placing and showing rows can send move and resize events that call realize again; this flag
    // stops it from re-entering.
    if (m_realizing)
        return;
    m_realizing = true;
    // Measuring the rows that come into view may move those below; a few rounds settle it.
    std::pair<int, int> range{0, -1};
    // Height before the rounds, to see whether the scroll area must be told.
    const int contentHeight = m_contentHeight;
    // The task the keys act on has its row wherever it stands: a screen reader is told of it.
    const int focused = m_focusedId.isNull() ? -1 : m_indexOfKey.value(RowKey{m_focusedId, 0}, -1);
    for (int round = 0; round < 4; ++round) {
        range = rangeInView();
        bool moved = false;
        // Creates the row if needed and measures it with heightForWidth when no valid measurement
        // exists. It marks that rows moved if the new height differs from the laid-out one.
        const auto realizeAt = [&](int i) {
            const RowKey& key = m_keys[i];
            TodoRow* row = m_rows.value(key);
            if (!row) {
                row = createRow(m_entries[i].item);
                m_rows.insert(key, row);
            }
            const auto measured = m_measures.constFind(key);
            const bool editing = row->isEditing();
            if (measured == m_measures.cend() || measured->width != m_layoutWidth ||
                measured->editing != editing || (!editing && measured->text != m_entries[i].item.text)) {
                const int height = row->heightForWidth(m_layoutWidth);
                m_measures.insert(key, Measure{m_entries[i].item.text, m_layoutWidth, editing, height});
                moved = moved || height != m_heights[i];
            }
        };
        for (int i = range.first; i <= range.second; ++i)
            realizeAt(i);
        if (focused >= 0 && (focused < range.first || focused > range.second))
            realizeAt(focused);
        if (!moved)
            break;
        // Lays out again with the new measurements, which may bring other rows into view on the
        // next round.
        layOut(m_layoutWidth);
    }
    if (m_contentHeight != contentHeight)
        updateGeometry(); // the scroll area learns the new height

    // Rows out of view go, unless the user is working with them.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // Keys missing from the entries give -1, which no range contains.
        const int index = m_indexOfKey.value(it.key(), -1);
        const bool inView = index >= range.first && index <= range.second;
        if (inView || isPinned(it.value())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }

    // Rows sorted by entry index, for rows() and for placing.
    m_order.clear();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        m_order.append({m_indexOfKey.value(it.key()), it.value()});
    std::sort(m_order.begin(), m_order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, row] : std::as_const(m_order)) {
        // The dragged row follows the pointer, so realize leaves its position alone.
        if (row != m_reorderRow)
            row->setGeometry(0, m_tops[index], m_layoutWidth, m_heights[index]);
        row->setHovered(row->item().id == m_hoveredId);
        row->setFocusMarked(row->item().id == m_focusedId);
        if (row->isHidden())
            row->show();
    }

    // Heading labels are reused from a pool by slot; only headings of entries in range get one.
    m_headingsShown = 0;
    for (int i = range.first; i <= range.second; ++i) {
        if (m_headingTops[i] < 0)
            continue;
        QLabel* heading = headingLabel(m_headingsShown++);
        heading->setText(*m_entries[i].heading);
        // The label's height includes the top space of non-first groups, and the top margin pushes
        // its text down by the same amount. This matches layOut's advance minus the row spacing.
        heading->setContentsMargins(16, m_entries[i].firstGroup ? 0 : headingTopSpace, 16,
                                    headingBottomSpace);
        heading->setGeometry(0, m_headingTops[i], m_layoutWidth,
                             headingHeight() + (m_entries[i].firstGroup ? 0 : headingTopSpace));
        heading->show();
    }
    for (int i = m_headingsShown; i < m_headingLabels.size(); ++i)
        m_headingLabels[i]->hide();
    m_realizing = false;
}

// The pool only grows; labels past the shown count are hidden, not deleted.
QLabel* TodoRowList::headingLabel(int slot) {
    while (m_headingLabels.size() <= slot) {
        auto* heading = new QLabel(this);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(headingFont(font()));
        // Clicks on a heading reach the list and count as background clicks.
        heading->setAttribute(Qt::WA_TransparentForMouseEvents);
        styleHeading(heading);
        m_headingLabels.append(heading);
    }
    return m_headingLabels[slot];
}

void TodoRowList::styleHeading(QLabel* heading) const {
    // Primary text at half alpha, adjusted by the palette to stay readable.
    const QColor color = OverlayPalette::legibleText(OverlayPalette::scaledAlpha(m_primaryText, 0.5));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, color);
    heading->setPalette(palette);
}

// Each signal is forwarded with the task id captured here. Rows are reused only for the same key,
// so the id stays right.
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
        // The editor is one line high; the text may wrap over several.
        layOut(m_layoutWidth);
        realize();
        updateGeometry();
        if (!row->isEditing())
            Q_EMIT rowEditingFinished(id);
    });
    connect(row, &TodoRow::reorderStarted, this, [this, row] { beginReorder(row); });
    connect(row, &TodoRow::reorderMoved, this, &TodoRowList::moveReorder);
    connect(row, &TodoRow::reorderFinished, this, &TodoRowList::endReorder);
    // Queued, so applyPending and realize run after the row's own handler returns. They may delete
    // that very row.
    connect(
        row, &TodoRow::gestureFinished, this,
        [this] {
            applyPending();
            realize(); // a row swiped or dragged out of view may go now
        },
        Qt::QueuedConnection);
    return row;
}

void TodoRowList::setColors(const QColor& primaryText, const QColor& accent) {
    m_primaryText = primaryText;
    m_accent = accent;
    for (TodoRow* row : std::as_const(m_rows))
        row->setColors(primaryText, accent);
    for (QLabel* heading : std::as_const(m_headingLabels))
        styleHeading(heading);
    // The drop line is painted in the accent colour through a style sheet.
    m_dropIndicator->setStyleSheet(QStringLiteral("background: %1;").arg(accent.name()));
}

void TodoRowList::setHoveredId(const QUuid& id) {
    // Stored so that rows created later by realize get the hover state too.
    m_hoveredId = id;
    for (TodoRow* row : std::as_const(m_rows))
        row->setHovered(row->item().id == id);
}

void TodoRowList::setFocusedId(const QUuid& id) {
    m_focusedId = id;
    for (TodoRow* row : std::as_const(m_rows))
        row->setFocusMarked(row->item().id == id);
    // When the focused task has no row yet, realize makes one, because it always realizes the
    // focused entry.
    if (!id.isNull() && !row(id) && m_indexOfKey.contains(RowKey{id, 0}))
        realize();
}

void TodoRowList::setReorderable(bool reorderable) {
    m_reorderable = reorderable;
    for (TodoRow* row : std::as_const(m_rows))
        row->setReorderable(reorderable);
}

bool TodoRowList::isGestureRunning() const {
    if (m_reorderRow)
        return true;
    // True while a reorder is held or any realized row reports a gesture.
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const TodoRow* row) { return row->isGestureRunning(); });
}

int TodoRowList::heightForWidth(int width) const {
    // The scroll area asks for the width it is about to give: lay out for it now.
    if (width != m_layoutWidth)
        const_cast<TodoRowList*>(this)->layOut(width);
    return m_contentHeight;
}

QSize TodoRowList::sizeHint() const {
    return QSize(200, m_contentHeight);
}

QSize TodoRowList::minimumSizeHint() const {
    return QSize(0, 0);
}

void TodoRowList::mousePressEvent(QMouseEvent* event) {
    // Reaches here for presses on the list itself, such as the gaps between rows and the heading
    // labels.
    if (event->button() == Qt::LeftButton)
        Q_EMIT backgroundClicked();
    QWidget::mousePressEvent(event);
}

void TodoRowList::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The scroll area moves the list within its viewport when scrolling, so a move changes what is
    // in view.
    realize(); // scrolled
}

void TodoRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width makes the layout and its measurements invalid; a new height alone only changes
    // what is in view.
    if (width() != m_layoutWidth) {
        layOut(width());
        realize();
        updateGeometry();
    } else {
        realize();
    }
}

bool TodoRowList::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QWidget::event(event);
}

bool TodoRowList::eventFilter(QObject* watched, QEvent* event) {
    // The viewport grew or shrank: more or fewer rows are in view.
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        realize();
    return QWidget::eventFilter(watched, event);
}

// Moves the event filter from the old parent to the new one. It does nothing when the parent is
// unchanged.
void TodoRowList::watchParent() {
    if (m_watchedParent == parentWidget())
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
}

// A linear search over realized rows; -1 when the row is no longer in the list.
int TodoRowList::indexOfRow(const TodoRow* row) const {
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value() == row)
            return m_indexOfKey.value(it.key(), -1);
    }
    return -1;
}

void TodoRowList::beginReorder(TodoRow* row) {
    m_reorderRow = row;
    // The pointer's offset inside the row, so the row keeps its grip point while it follows the
    // pointer.
    m_reorderGrabY = mapFromGlobal(QCursor::pos()).y() - row->y();
    // Raised so the dragged row is drawn above its neighbours.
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
    // The line sits just above the target row, or below the last row for the end. With a target at
    // index 3 it is drawn from m_tops[3] - 3 to m_tops[3] - 1.
    const int y = index < m_entries.size() ? m_tops[index] - openRowInset
                                           : m_tops.last() + m_heights.last() + openRowInset;
    m_dropIndicator->setGeometry(16, y - 1, width() - 32, 2);
    m_dropIndicator->show();
    m_dropIndicator->raise();
}

void TodoRowList::endReorder(const QPointF& globalPosition) {
    if (!m_reorderRow)
        return;
    // The index is taken before clearing m_reorderRow, because indexOfRow compares against it.
    const int from = indexOfRow(m_reorderRow);
    const int to = insertionIndex(globalPosition);
    const QUuid id = m_reorderRow->item().id;
    const bool atEnd = to >= m_entries.size();
    const QUuid targetId =
        m_entries.isEmpty() ? QUuid() : m_entries[atEnd ? m_entries.size() - 1 : to].item.id;
    m_reorderRow.clear();
    m_autoScroll->stop();
    m_dropIndicator->hide();
    realize(); // the dragged row back in its place
    // Dropping a row before itself or before its next neighbour leaves the order as it was. For a
    // row at 2, targets 2 and 3 emit nothing.
    if (from >= 0 && to != from && to != from + 1)
        Q_EMIT rowMoved(id, targetId, atEnd);
    // Entries that arrived during the drag are applied now.
    applyPending();
}

void TodoRowList::autoScroll() {
    // The list sits in the viewport, whose parent is the scroll area.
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
    // After scrolling, the list's coordinates changed, so the row and drop line are placed again
    // at the same pointer.
    if (bar->value() != before)
        moveReorder(m_reorderPointer);
}

// The offset, in the list before the move, of the row the dragged one should stand before (the
// count for the end).
int TodoRowList::insertionIndex(const QPointF& globalPosition) const {
    const int y = mapFromGlobal(globalPosition.toPoint()).y();
    const int dragged = indexOfRow(m_reorderRow);
    // The first row whose middle lies below the pointer; rows stand in order.
    int low = 0;
    int high = int(m_entries.size());
    // Example: rows at tops 0, 40 and 80 with height 36 have middles at 18, 58 and 98. A pointer
    // at y = 50 gives index 1; if row 1 is the dragged one, it becomes 2.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (y < m_tops[middle] + m_heights[middle] / 2)
            high = middle;
        else
            low = middle + 1;
    }
    if (low == dragged)
        ++low; // the dragged row's own middle does not count
    return std::min<int>(low, int(m_entries.size()));
}
