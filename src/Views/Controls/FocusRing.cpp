#include "Views/Controls/FocusRing.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal ringWidth = 1.5;
} // namespace

FocusRing::FocusRing(QWidget* target, const QColor& color, qreal radius, int outset)
    : QWidget(target->parentWidget()), m_target(target), m_color(color), m_radius(radius), m_outset(outset) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    hide();
    follow();
}

void FocusRing::setColor(const QColor& color) {
    m_color = color;
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow() {
    if (!m_target)
        return;
    const bool shown = m_target->hasFocus() && m_target->isVisibleTo(parentWidget());
    if (!shown) {
        hide();
        return;
    }
    setGeometry(m_target->geometry().adjusted(-m_outset, -m_outset, m_outset, m_outset));
    show();
    raise();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, ringWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = ringWidth / 2;
    // A round control asks for more than half its height: it gets a circle.
    const qreal radius = std::clamp<qreal>(m_radius + m_outset, 0, std::min(width(), height()) / 2.0 - inset);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}
