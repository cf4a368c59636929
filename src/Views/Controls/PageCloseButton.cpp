/*
 * Paints the close symbol at a colour and size driven by one progress value from 0 to 1, which a
 * QVariantAnimation eases towards 1 on enter and back to 0 on leave; each animation step stores
 * the value and repaints.
 */
#include "Views/Controls/PageCloseButton.h"

#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kSymbolSize = 20;
constexpr double kHoverScale = 1.1;

} // namespace

PageCloseButton::PageCloseButton(const QColor& textColor, const QColor& hoverColor, QWidget* parent)
    : QAbstractButton(parent), m_color(OverlayPalette::withAlpha(textColor, 0.7)), m_hoverColor(hoverColor),
      m_animation(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Close"));
    setAccessibleName(QStringLiteral("Close"));
    m_animation->setDuration(hoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void PageCloseButton::setColors(const QColor& textColor, const QColor& hoverColor) {
    m_color = OverlayPalette::withAlpha(textColor, 0.7);
    m_hoverColor = hoverColor;
    update();
}

QSize PageCloseButton::sizeHint() const {
    // Room for the grown symbol.
    const int side = qCeil(kSymbolSize * kHoverScale) + 2;
    return {side, side};
}

void PageCloseButton::setHovering(bool hovering) {
    // Repeated enters or leaves do not restart the animation.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    // Starting from the current progress lets a leave midway reverse smoothly instead of jumping
    // to an end.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovering ? 1.0 : 0.0);
    m_animation->start();
}

void PageCloseButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void PageCloseButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void PageCloseButton::paintEvent(QPaintEvent*) {
    // Half way through, scale is 1 + 0.1 × 0.5 = 1.05, a 21 px symbol.
    const double scale = 1.0 + (kHoverScale - 1.0) * m_progress;
    // The symbol is rendered at its rest size in a colour mixed by progress, then stretched to the
    // scaled size with smooth filtering.
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("xmark.circle.fill"),
                                           OverlayPalette::mix(m_color, m_hoverColor, m_progress),
                                           kSymbolSize, devicePixelRatioF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size(kSymbolSize * scale, kSymbolSize * scale);
    // Centred: in a 24 px button a 22 px symbol sits 1 px in from each side.
    const QRectF target(QPointF(width() - size.width(), height() - size.height()) / 2.0, size);
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}
