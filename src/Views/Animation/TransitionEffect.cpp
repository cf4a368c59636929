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
    // The bounding rectangle covers the whole way and stays put: a changed one would repaint the
    // whole parent widget on every frame, and under a translucent panel everything beneath it.
    update();
}

double TransitionEffect::opacity() const {
    return m_look.opacity + (1.0 - m_look.opacity) * m_progress;
}

double TransitionEffect::scale() const {
    return scaleAt(m_progress);
}

double TransitionEffect::scaleAt(double progress) const {
    return m_look.scale + (1.0 - m_look.scale) * progress;
}

QTransform TransitionEffect::transformFor(const QRectF& bounds) const {
    return transformAt(bounds, m_progress);
}

QTransform TransitionEffect::transformAt(const QRectF& bounds, double progress) const {
    const double away = 1.0 - progress;
    const double scale = scaleAt(progress);
    const QPointF centre = bounds.center();
    const QPointF offset(m_look.shift.x() * bounds.width() * away, m_look.shift.y() * bounds.height() * away);
    QTransform transform;
    transform.translate(centre.x() + offset.x(), centre.y() + offset.y());
    transform.scale(scale, scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const {
    // Each corner moves in a straight line from the far look to the rest: the two ends bound every
    // frame in between.
    return rect.united(transformAt(rect, 0.0).mapRect(rect));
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
