/*
 * Lays out and paints the label a swiped row uncovers. labelRect places the symbol and word beside
 * the card's moving edge, paintLabel clips to the uncovered strip and draws at an opacity, and
 * paint picks the side from the offset's sign and the strength from SwipeGesture.
 */
#include "Features/Overlay/Shared/SwipeLabels.h"

#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Gestures/SwipeGesture.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace SwipeLabels {

namespace {
constexpr qreal symbolSize = 12;
constexpr qreal spacing = 6;
// Between the label and the card's edge.
constexpr qreal gap = 8;
} // namespace

QRectF labelRect(const QRectF& row, qreal offset, const QString& text, const QFont& font) {
    if (offset == 0)
        return {};
    // The width is the symbol, the spacing and the word. The label is as tall as the row.
    const qreal width = symbolSize + spacing + QFontMetricsF(font).horizontalAdvance(text);
    // Against the card once the strip it uncovers has room for the label, and until then against
    // the row's outer edge, so the list's edge never cuts the word: the card covers its far end.
    const qreal left = offset > 0 ? std::max(row.left(), row.left() + offset - gap - width)
                                  : std::min(row.right() - width, row.right() + offset + gap);
    // For example, a row starting at x 0 with offset 40 and label width 60 would put the label at
    // 40-8-60 = -28, so it stays at 0 until the offset reaches 68.
    return {left, row.top(), width, row.height()};
}

void paintLabel(QPainter* painter, const QRectF& row, qreal offset, double opacity, const Action& action,
                const QFont& font, const QColor& text) {
    if (opacity <= 0 || offset == 0)
        return;
    const QRectF label = labelRect(row, offset, action.text, font);
    // Only the strip the card has uncovered.
    const QRectF strip = offset > 0 ? QRectF(row.left(), row.top(), offset, row.height())
                                    : QRectF(row.right() + offset, row.top(), -offset, row.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(strip, Qt::IntersectClip);
    // The opacity multiplies into the painter's own, so a row that is already faded stays faded.
    painter->setOpacity(painter->opacity() * opacity);
    painter->setFont(font);
    painter->setPen(text);
    const qreal symbolTop = label.center().y() - symbolSize / 2;
    // The word gets what the symbol and spacing leave of the label's width.
    const qreal textWidth = label.width() - symbolSize - spacing;
    // On either side, the symbol is the part nearest the card.
    if (offset > 0) {
        painter->drawText(QRectF(label.left(), label.top(), textWidth, label.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, action.text);
        ListStyle::paintSymbol(painter, QRectF(label.right() - symbolSize, symbolTop, symbolSize, symbolSize),
                               action.symbol, action.symbolColor);
    } else {
        ListStyle::paintSymbol(painter, QRectF(label.left(), symbolTop, symbolSize, symbolSize),
                               action.symbol, action.symbolColor);
        painter->drawText(QRectF(label.right() - textWidth, label.top(), textWidth, label.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, action.text);
    }
    painter->restore();
}

void paint(QPainter* painter, const QRectF& row, qreal offset, double threshold, const Labels& labels) {
    // A negative offset means the card goes left and uncovers labels.left. The opacity takes the
    // distance as a positive number.
    if (offset < 0)
        paintLabel(painter, row, offset, SwipeGesture::labelOpacity(-offset, threshold), labels.left,
                   labels.font, labels.text);
    else if (offset > 0)
        paintLabel(painter, row, offset, SwipeGesture::labelOpacity(offset, threshold), labels.right,
                   labels.font, labels.text);
}

} // namespace SwipeLabels
