/*
 * Draws a rounded bubble of text with a soft shadow, sized from the text in an 11-pixel medium
 * font. The size adds padding and room for the shadow, and setText resizes the widget to match.
 */
#include "Features/Overlay/Chrome/ToolbarHintLabel.h"

#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr int shadowRoom = 4; // the shadow is drawn inside the widget
constexpr qreal cornerRadius = 6;
} // namespace

ToolbarHintLabel::ToolbarHintLabel(const QString& text, bool darkScheme, QWidget* parent)
    : QWidget(parent), m_text(text), m_dark(darkScheme) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void ToolbarHintLabel::setText(const QString& text) {
    m_text = text;
    resize(sizeHint());
    update();
}

void ToolbarHintLabel::setDarkScheme(bool dark) {
    m_dark = dark;
    update();
}

QFont ToolbarHintLabel::labelFont() const {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

// Example: text 50 wide in a font 13 high gives 50 + 16 + 8 = 74 by 13 + 8 + 8 = 29.
QSize ToolbarHintLabel::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return QSize(metrics.horizontalAdvance(m_text) + 2 * horizontalPadding + 2 * shadowRoom,
                 metrics.height() + 2 * verticalPadding + 2 * shadowRoom);
}

void ToolbarHintLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bubble sits 2 higher than centred, leaving 6 below for the shadow: a 74 by 29 widget
    // gives a bubble from (4, 2) to (70, 23).
    const QRectF bubble = QRectF(rect()).adjusted(shadowRoom, shadowRoom - 2, -shadowRoom, -shadowRoom - 2);
    // A soft shadow, two points down.
    for (int step = 3; step >= 1; --step) {
        // The same shadow colour is drawn three times, widest first, so it builds up darker toward
        // the bubble.
        painter.setPen(Qt::NoPen);
        painter.setBrush(OverlayPalette::hintBubbleShadow());
        painter.drawRoundedRect(bubble.translated(0, 2).adjusted(-step, -step, step, step),
                                cornerRadius + step, cornerRadius + step);
    }
    painter.setBrush(OverlayPalette::hintBubbleFill(m_dark));
    painter.setPen(QPen(OverlayPalette::faintGrey(), 1));
    painter.drawRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setFont(labelFont());
    painter.setPen(OverlayPalette::primaryText(m_dark));
    painter.drawText(bubble, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
