/*
 * Paints a fixed-size rounded badge with the key text centred and elided at the right. Its colours
 * are copied from the style when it is built, so a style change takes a new badge. widthFor lets a
 * page give all its badges one shared width.
 */
#include "Features/Overlay/Shortcuts/KeyBadge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kVerticalPadding = 5;
constexpr qreal kCornerRadius = 5.0;
} // namespace

KeyBadge::KeyBadge(const QString& text, int width, const ShortcutsPageStyle& style, QWidget* parent)
    : QWidget(parent), m_text(text), m_fill(style.badgeFill), m_outline(style.badgeOutline),
      m_textColor(style.badgeText) {
    setFont(ShortcutsPageStyle::badgeFont());
    // The height is one font line plus 5 pixels above and below. The width is whatever the caller
    // passes.
    setFixedSize(width, QFontMetrics(font()).height() + 2 * kVerticalPadding);
    setAccessibleName(text);
}

QSize KeyBadge::sizeHint() const {
    // The fixed size is also the hint, so layouts never ask for another.
    return size();
}

int KeyBadge::widthFor(const QStringList& texts) {
    const QFontMetrics metrics(ShortcutsPageStyle::badgeFont());
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    // The widest text plus padding on both sides, clamped to the style's range. A text wider than
    // the maximum is elided when it is painted.
    return qBound(ShortcutsPageStyle::minimumBadgeWidth, widest + 2 * ShortcutsPageStyle::badgePadding,
                  ShortcutsPageStyle::maximumBadgeWidth);
}

void KeyBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by a quarter pixel so the half-pixel outline lies inside the widget instead of being
    // cut at its edge.
    const QRectF shape = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(m_outline, 0.5));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
    painter.setPen(m_textColor);
    const QRect textArea =
        rect().adjusted(ShortcutsPageStyle::badgePadding, 0, -ShortcutsPageStyle::badgePadding, 0);
    // Elided against the padded area, matching the padding widthFor added.
    painter.drawText(textArea, Qt::AlignCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textArea.width()));
}
