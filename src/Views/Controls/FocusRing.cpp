#include "Views/Controls/FocusRing.h"

#include "Views/Style/OverlayPalette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Whether the widget is where a ring can go no further up: a window, or the part of a scroll area
// that shows its content (the ring scrolls with the content below it).
bool isBoundary(const QWidget* widget) {
    if (widget->isWindow())
        return true;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

} // namespace

FocusRing::FocusRing(QWidget* target, bool dark, qreal radius, int outset)
    : QWidget(target->parentWidget()), m_target(target), m_dark(dark), m_radius(radius), m_outset(outset) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    watchUpTo(parentWidget());
    follow();
}

void FocusRing::setDark(bool dark) {
    m_dark = dark;
    update();
}

QColor FocusRing::color() const {
    return OverlayPalette::focusRing(m_dark);
}

void FocusRing::setDarkWithin(QWidget* root, bool dark) {
    if (!root)
        return;
    for (FocusRing* ring : root->findChildren<FocusRing*>())
        ring->setDark(dark);
}

void FocusRing::watchUpTo(QWidget* host) {
    for (const QPointer<QWidget>& widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget* widget = m_target; widget && widget != host; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == m_target)
            follow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow() {
    if (!m_target || !m_target->parentWidget())
        return;
    const bool shown = m_target->hasFocus() && m_target->isVisibleTo(m_target->window());
    if (!shown) {
        hide();
        return;
    }
    // The ring around the control, in its parent; it goes up to the first container with room
    // for it.
    const QRect ring = m_target->geometry().adjusted(-m_outset, -m_outset, m_outset, m_outset);
    QWidget* host = m_target->parentWidget();
    QRect placed = ring;
    while (!host->rect().contains(placed) && !isBoundary(host) && host->parentWidget()) {
        placed.translate(host->pos());
        host = host->parentWidget();
    }
    if (!host->rect().contains(placed)) {
        // Nowhere has room (the control at the edge of a window or a scroll area): inside it.
        host = m_target->parentWidget();
        placed = m_target->geometry();
    }
    if (host != parentWidget()) {
        setParent(host);
        watchUpTo(host);
    }
    setGeometry(placed);
    show();
    raise();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two whole pixels: the ring's colour reaches the screen unblended with the glass.
    painter.setPen(QPen(color(), thickness));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = thickness / 2.0;
    // A round control asks for more than half its height: it gets a circle.
    const qreal radius = std::clamp<qreal>(m_radius + m_outset, 0, std::min(width(), height()) / 2.0 - inset);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}
