/*
 * Paints a frameless tool button: a rounded tint whose strength tintOpacity() derives from the
 * enabled, pressed and hover state, then the icon centred, or the text when no icon is set; enter
 * and leave repaint it because the tint reads the hover state.
 */
#include "Views/Controls/FlatIconButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 6;
} // namespace

FlatIconButton::FlatIconButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void FlatIconButton::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

qreal FlatIconButton::tintOpacity() const {
    // Disabled wins over pressed and hover: a disabled button shows no tint at all.
    if (!isEnabled())
        return 0;
    if (isDown())
        return pressedTintOpacity;
    return underMouse() ? hoverTintOpacity : 0;
}

void FlatIconButton::paintTint(QPainter& painter, const QRectF& rect, const QColor& color, qreal opacity,
                               qreal radius) {
    if (opacity <= 0)
        return;
    QColor fill = color;
    // Scales the colour's own alpha: a tint of alpha 0.5, hovered, fills at 0.5 × 0.16 = 0.08.
    fill.setAlphaF(float(fill.alphaF() * opacity));
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
}

void FlatIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the antialiased edge inside the widget.
    paintTint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_tint, tintOpacity(), cornerRadius);
    if (!icon().isNull()) {
        const QPixmap pixmap =
            icon().pixmap(iconSize(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The pixmap is in device pixels; dividing by its ratio gives the logical size to centre.
        const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        painter.drawPixmap(
            QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), pixmap,
            QRectF(pixmap.rect()));
    } else if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void FlatIconButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    update();
}

void FlatIconButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    update();
}
