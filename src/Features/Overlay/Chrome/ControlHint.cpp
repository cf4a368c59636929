#include "Features/Overlay/Chrome/ControlHint.h"

#include "Features/Overlay/Chrome/HoverHint.h"
#include "Features/Overlay/Chrome/ToolbarHintLabel.h"

#include <QEvent>
#include <QWidget>

namespace {
constexpr int hintDrop = 28; // the label's bottom sits this far below the control's bottom
constexpr int hintInset = 4; // the least room between a hint label and the panel's edge
} // namespace

ControlHint::ControlHint(QWidget& control, Clock& clock, const QString& text, bool darkScheme, int offset)
    : QObject(&control), m_control(control), m_hover(new HoverHint(clock, this)), m_text(text),
      m_dark(darkScheme), m_offset(offset) {
    connect(m_hover, &HoverHint::shownChanged, this, &ControlHint::show);
    m_control.installEventFilter(this);
}

ControlHint::~ControlHint() {
    // The label lives in the control's window, which may outlive the control.
    delete m_label.data();
}

void ControlHint::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (m_label) {
        m_label->setText(text);
        if (m_label->isVisible())
            show(true);
    }
}

void ControlHint::setDarkScheme(bool dark) {
    m_dark = dark;
    if (m_label)
        m_label->setDarkScheme(dark);
}

void ControlHint::setEnabled(bool enabled) {
    m_hover->setEnabled(enabled);
}

ToolbarHintLabel* ControlHint::visibleLabel() const {
    return m_label && m_label->isVisible() ? m_label.data() : nullptr;
}

bool ControlHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_control) {
        switch (event->type()) {
        case QEvent::Enter:
            m_hover->pointerEntered();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            m_hover->pointerLeft();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ControlHint::show(bool shown) {
    if (!shown || m_text.isEmpty()) {
        if (m_label)
            m_label->hide();
        return;
    }
    QWidget* host = m_control.window();
    if (!m_label)
        m_label = new ToolbarHintLabel(m_text, m_dark, host);
    const QSize size = m_label->sizeHint();
    const QPoint bottomCentre = m_control.mapTo(host, QPoint(m_control.width() / 2, m_control.height()));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(QPoint(bottomCentre.x() + m_offset, 0));
    frame.moveBottom(bottomCentre.y() + hintDrop);
    // Kept inside the panel's content (the glass; the window around it holds a transparent resize
    // rim), so a hint under a control near an edge is never cut off.
    QWidget* content = &m_control;
    while (content->parentWidget() && content->parentWidget() != host)
        content = content->parentWidget();
    const QRect bounds =
        QRect(content->mapTo(host, QPoint(0, 0)), content->size()).adjusted(hintInset, 0, -hintInset, 0);
    if (frame.right() > bounds.right())
        frame.moveRight(bounds.right());
    if (frame.left() < bounds.left())
        frame.moveLeft(bounds.left());
    m_label->setGeometry(frame);
    m_label->show();
    m_label->raise();
}
