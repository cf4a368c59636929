/*
 * Moves its window while the left button drags it: by the platform's own move when the window
 * handle grants one, else by following the pointer with an offset kept from the press until the
 * release.
 */
#include "Views/Controls/DraggableHeader.h"

#include <QMouseEvent>
#include <QWindow>

DraggableHeader::DraggableHeader(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setCursor(Qt::OpenHandCursor);
}

void DraggableHeader::mousePressEvent(QMouseEvent* event) {
    // Accepted whatever the button, so no press goes on to the widget below.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_manualDragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void DraggableHeader::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_manualDragOffset && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *m_manualDragOffset);
}

void DraggableHeader::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_manualDragOffset.reset();
}
