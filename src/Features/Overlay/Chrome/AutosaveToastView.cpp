/*
 * Paints the autosave notice as a rounded pill holding a green disc with a white tick and one line
 * of message text. sizeHint measures the message in a 12-pixel font and adds the symbol, spacing,
 * padding and a bottom margin. paintEvent reuses that hint for the pill's size, centres the pill
 * across the widget's width and rests it bottomMargin above the widget's bottom, so a larger
 * widget still draws a pill of hint size. setDarkScheme only swaps palette colours and repaints.
 */
#include "Features/Overlay/Chrome/AutosaveToastView.h"

#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int symbolSize = 14;
constexpr int spacing = 6;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int bottomMargin = 8;
constexpr qreal cornerRadius = 8;
} // namespace

// Mouse events pass to the widget underneath, and without a system background the area around the
// pill stays unpainted.
AutosaveToastView::AutosaveToastView(bool darkScheme, QWidget* parent) : QWidget(parent), m_dark(darkScheme) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QLatin1String(message));
}

void AutosaveToastView::setDarkScheme(bool dark) {
    m_dark = dark;
    update();
}

QFont AutosaveToastView::messageFont() const {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

QSize AutosaveToastView::sizeHint() const {
    const QFontMetrics metrics(messageFont());
    const int width =
        symbolSize + spacing + metrics.horizontalAdvance(QLatin1String(message)) + 2 * horizontalPadding;
    // With a font 15 pixels tall, the height is max(14, 15) + 12 + 8 = 35, of which the pill takes
    // 27.
    const int height = std::max(symbolSize, metrics.height()) + 2 * verticalPadding + bottomMargin;
    return QSize(width, height);
}

void AutosaveToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize content = sizeHint();
    // Centred across the full width, resting on the bottom margin.
    QRectF pill(0, 0, content.width(), content.height() - bottomMargin);
    pill.moveCenter(QPointF(width() / 2.0, (height() - bottomMargin) - pill.height() / 2.0));
    pill.moveBottom(height() - bottomMargin);
    // A solid pill: nothing under the notice shows through its words.
    painter.setPen(QPen(OverlayPalette::toastOutline(m_dark), 1));
    painter.setBrush(OverlayPalette::toastFill(m_dark));
    // Inset by half a pixel so the 1-pixel outline lands on whole pixels inside the pill.
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setPen(Qt::NoPen);

    // A green disc with a white tick.
    const QPointF symbolAt(pill.left() + horizontalPadding, pill.center().y() - symbolSize / 2.0);
    const QRectF disc(symbolAt, QSizeF(symbolSize, symbolSize));
    painter.setBrush(OverlayPalette::green(m_dark));
    painter.drawEllipse(disc);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The tick's points are fractions of the disc's size; at 14 pixels the first lies 4.06 right
    // and 7.28 down from the disc's corner.
    const QPolygonF tick{disc.topLeft() + QPointF(0.29, 0.52) * symbolSize,
                         disc.topLeft() + QPointF(0.44, 0.67) * symbolSize,
                         disc.topLeft() + QPointF(0.72, 0.37) * symbolSize};
    painter.drawPolyline(tick);
    painter.setFont(messageFont());
    painter.setPen(OverlayPalette::toastText(m_dark));
    const QRectF textRect(symbolAt.x() + symbolSize + spacing, pill.top(),
                          pill.right() - horizontalPadding - (symbolAt.x() + symbolSize + spacing),
                          pill.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QLatin1String(message));
}
