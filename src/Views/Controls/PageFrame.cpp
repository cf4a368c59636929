#include "Views/Controls/PageFrame.h"

#include "Views/Controls/DraggableHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace PageFrame {

DraggableHeader* addDragStrip(QVBoxLayout* layout, QWidget* parent) {
    auto* strip = new DraggableHeader(parent);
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

} // namespace PageFrame
