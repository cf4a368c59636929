/*
 * Lays child buttons out in a grid of equal cells, each the size of the largest button's size
 * hint, with as many columns as fit the width and the rest wrapping to new rows. Size hints ask
 * for one row, while heightForWidth gives the rows a narrower width needs, so a layout can trade
 * width for height.
 */
#include "Views/Controls/ButtonGrid.h"

#include <QEvent>

#include <algorithm>

ButtonGrid::ButtonGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout never asks heightForWidth and would not grow the grid as it
    // wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ButtonGrid::addButton(QWidget* button) {
    button->setParent(this);
    m_buttons.append(button);
    updateGeometry();
    arrange();
}

void ButtonGrid::setSpacing(int spacing) {
    m_spacing = spacing;
    updateGeometry();
    arrange();
}

QSize ButtonGrid::cellSize() const {
    QSize cell;
    for (const QWidget* button : m_buttons)
        cell = cell.expandedTo(button->sizeHint());
    return cell;
}

// Starts with every button in one row and drops columns until they fit, never below one: five
// 80-pixel cells with spacing 6 in width 250 give 3×80+12=252, too wide, so 2 columns.
int ButtonGrid::columnsFor(int width) const {
    const int count = int(m_buttons.size());
    const int cell = cellSize().width();
    int columns = count;
    while (columns > 1 && columns * cell + (columns - 1) * m_spacing > width)
        --columns;
    return std::max(1, columns);
}

int ButtonGrid::heightForWidth(int width) const {
    if (m_buttons.isEmpty())
        return 0;
    const QMargins margins = contentsMargins();
    const int columns = columnsFor(width - margins.left() - margins.right());
    // Rounds up: five buttons in two columns need three rows.
    const int rows = int((m_buttons.size() + columns - 1) / columns);
    return rows * cellSize().height() + (rows - 1) * m_spacing + margins.top() + margins.bottom();
}

QSize ButtonGrid::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSize cell = cellSize();
    const int count = int(m_buttons.size());
    return {count * cell.width() + std::max(0, count - 1) * m_spacing + margins.left() + margins.right(),
            cell.height() + margins.top() + margins.bottom()};
}

QSize ButtonGrid::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const QSize cell = cellSize();
    return {cell.width() + margins.left() + margins.right(),
            cell.height() + margins.top() + margins.bottom()};
}

bool ButtonGrid::event(QEvent* event) {
    // A button's changed size hint or new margins can change the cell size, so hints and positions
    // are worked out again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ContentsRectChange) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void ButtonGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ButtonGrid::arrange() {
    if (m_buttons.isEmpty())
        return;
    const QRect area = contentsRect();
    const int columns = columnsFor(area.width());
    // Width 250 in two columns with spacing 6 gives (250−6)/2=122 per cell; at 251 the last column
    // takes 123.
    const int width = std::max(0, (area.width() - (columns - 1) * m_spacing) / columns);
    const int height = cellSize().height();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // The last column takes the pixels the division left over, so the row ends at the edge.
        const int x = area.left() + column * (width + m_spacing);
        const int w = column == columns - 1 ? area.right() + 1 - x : width;
        m_buttons[i]->setGeometry(x, area.top() + row * (height + m_spacing), w, height);
    }
}
