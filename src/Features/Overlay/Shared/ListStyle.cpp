/*
 * Stateless painting helpers. Each function takes the painter and geometry it needs, and where it
 * changes pen, clip or hints it brackets the work with save and restore. Symbols come from Symbols
 * at the device's pixel ratio. Colours come from OverlayPalette, scaled by the caller's opacity or
 * hover level.
 */
#include "Features/Overlay/Shared/ListStyle.h"

#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ListStyle {

QColor swipeLabelText(bool dark) {
    return dark ? OverlayPalette::withAlpha(OverlayPalette::primaryText(true), 0.8)
                : OverlayPalette::secondaryText(false);
}

QFont font(qreal pixelSize, QFont::Weight weight, bool monospaced) {
    QFont result = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    // The size is rounded to a whole pixel and never goes below 1. For example, 12.6 becomes 13
    // and 0.3 becomes 1.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weight);
    return result;
}

QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio) {
    // The larger side is the one size passed on, so a 12 by 16 rect asks for a 16-pixel symbol.
    return Symbols::pixmap(name, color, std::max(size.width(), size.height()), devicePixelRatio);
}

void paintSymbol(QPainter* painter, const QRectF& rect, const QString& name, const QColor& color) {
    // A painter with no device falls back to ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = symbolPixmap(name, rect.size().toSize(), color, ratio);
    if (pixmap.isNull())
        return;
    // Centred by device-independent size, so a pixmap rendered at ratio 2 is placed by its logical
    // size and not by its pixel count.
    const QSizeF drawn = pixmap.deviceIndependentSize();
    painter->drawPixmap(
        QPointF(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2), pixmap);
}

void paintCard(QPainter* painter, const QRectF& rect, qreal radius, qreal fillOpacity, bool dark) {
    // Materials lighten in both schemes; a dark scheme needs a little more to read as glass.
    const QColor fill =
        OverlayPalette::withAlpha(OverlayPalette::cardFill(), fillOpacity * (dark ? 0.5 : 1.0));
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, fill);
}

void paintOutline(QPainter* painter, const QRectF& rect, qreal radius, bool dark, bool selected,
                  double hoverLevel) {
    qreal width = 1.2;
    // The hover outline fades with hoverLevel: at level 0.5 the mint's alpha is scaled by 0.3.
    QColor color = OverlayPalette::scaledAlpha(OverlayPalette::mint(dark), 0.6 * hoverLevel);
    if (selected) {
        width = FocusRing::thickness;
        color = OverlayPalette::focusRing(dark);
    } else if (hoverLevel <= 0.0) {
        return;
    }
    // A stroke straddles its path, so insetting by half the pen width keeps the whole line inside
    // rect.
    const qreal inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->save();
    painter->setPen(QPen(color, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

void paintShadow(QPainter* painter, const QRectF& card, qreal radius, qreal blur, qreal opacity,
                 QPointF offset) {
    if (opacity <= 0.0 || card.isEmpty())
        return;
    blur = std::max<qreal>(0.0, blur);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The clip reaches past the card far enough to hold the widest layer and its offset, with two
    // pixels to spare.
    const qreal reach = blur + std::abs(offset.x()) + std::abs(offset.y()) + 2;
    QPainterPath around;
    around.addRect(card.adjusted(-reach, -reach, reach, reach));
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, radius, radius);
    // Clipping to the area around the card, minus the card, keeps the shadow off the card itself.
    painter->setClipPath(around.subtracted(cardPath), Qt::IntersectClip);
    // Stacked shapes, each a little larger, build the fall-off of a blur without an offscreen image.
    const int layers = std::clamp(int(std::ceil(blur)), 1, 12);
    // Each layer carries an equal share, the opacity divided by the layer count.
    const QColor colour = OverlayPalette::withAlpha(OverlayPalette::shadow(), opacity / layers);
    const QRectF shifted = card.translated(offset);
    for (int i = 0; i < layers; ++i) {
        // Spreads run evenly across the blur. With blur 10 and 10 layers they go from -4.5 to 4.5
        // in steps of 1, so the inner layers shrink the shape and the outer ones grow it.
        const qreal spread = blur * ((i + 0.5) / layers - 0.5);
        QPainterPath layer;
        // The corner radius grows and shrinks with the spread but never goes negative.
        layer.addRoundedRect(shifted.adjusted(-spread, -spread, spread, spread),
                             std::max<qreal>(0, radius + spread), std::max<qreal>(0, radius + spread));
        painter->fillPath(layer, colour);
    }
    painter->restore();
}

} // namespace ListStyle
