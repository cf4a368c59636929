#include "Views/Animation/TransitionEffect.h"

#include <QPainter>

#include <algorithm>

TransitionEffect::TransitionEffect(const Look& look, QObject* parent)
    : QGraphicsEffect(parent), m_look(look) {}

void TransitionEffect::setProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    updateBoundingRect();
    update();
}

double TransitionEffect::opacity() const {
    return m_look.opacity + (1.0 - m_look.opacity) * m_progress;
}

double TransitionEffect::scale() const {
    return m_look.scale + (1.0 - m_look.scale) * m_progress;
}

QTransform TransitionEffect::transformFor(const QRectF& bounds) const {
    const double away = 1.0 - m_progress;
    const QPointF centre = bounds.center();
    const QPointF offset(m_look.shift.x() * bounds.width() * away, m_look.shift.y() * bounds.height() * away);
    QTransform transform;
    transform.translate(centre.x() + offset.x(), centre.y() + offset.y());
    transform.scale(scale(), scale());
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const {
    // Where the widget is drawn now, and where it rests, so moving it repaints both.
    return rect.united(transformFor(rect).mapRect(rect));
}

void TransitionEffect::draw(QPainter* painter) {
    if (m_progress >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setTransform(transformFor(sourceBoundingRect(Qt::LogicalCoordinates)), true);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
