/*
 * Helpers that add the drag strip and the divider to a page's vertical layout, each inside its own
 * horizontal row for the side insets, and that map the scroll keys onto a scroll bar's slider
 * actions.
 */
#include "Views/Controls/PageFrame.h"

#include "Views/Controls/DraggableHeader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace PageFrame {

DraggableHeader* addDragStrip(QVBoxLayout* layout, QWidget* parent) {
    auto* strip = new DraggableHeader(parent);
    // The fixed height keeps the strip from growing when the page stretches.
    strip->setFixedHeight(18);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(strip);
    layout->addLayout(row);
    return strip;
}

QWidget* addDivider(QVBoxLayout* layout, QWidget* parent, int sideMargin) {
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->addWidget(divider);
    layout->addLayout(row);
    return divider;
}

bool scrollByKey(QScrollBar* bar, const QKeyEvent* event) {
    // No bar, or any modifier but the keypad one, leaves the key to others: a keypad arrow
    // scrolls, Shift+Down does not.
    if (!bar || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QAbstractSlider::SliderAction action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    default:
        return false;
    }
    // The steps follow the bar's own singleStep and pageStep.
    bar->triggerAction(action);
    return true;
}

} // namespace PageFrame
