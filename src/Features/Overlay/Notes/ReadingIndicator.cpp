/*
 * Draws a busy sign: a faint full ring with a 100-degree accent arc turned by a looping
 * QVariantAnimation, followed by the text. The animation runs only while the widget is shown.
 */
#include "Features/Overlay/Notes/ReadingIndicator.h"

#include "Views/Style/OverlayPalette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int arcSize = 12;
constexpr int gap = 7;
constexpr int textPixelSize = 13;
constexpr int turnMs = 900;
} // namespace

ReadingIndicator::ReadingIndicator(bool darkScheme, QWidget* parent)
    : QWidget(parent), m_darkScheme(darkScheme) {
    // Mouse input passes through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setPixelSize(textPixelSize);
    setFont(font);
    setAccessibleName(QString::fromUtf16(text));
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(turnMs);
    // -1 repeats the turn forever, one full circle every 900 ms.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        m_angle = angle.toReal();
        update();
    });
}

QSize ReadingIndicator::sizeHint() const {
    const QFontMetrics metrics(font());
    return {arcSize + gap + metrics.horizontalAdvance(QString::fromUtf16(text)) + 2,
            std::max(arcSize, metrics.height()) + 2};
}

void ReadingIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arc spans 11 px starting half a pixel down from (height − 12) / 2, so its centre falls
    // at height / 2. The 2 px pen reaches from 0.5 to 13.5 across, within the 14 px allowed for
    // before the text.
    const QRectF arc(1.5, (height() - arcSize) / 2.0 + 0.5, arcSize - 1, arcSize - 1);
    painter.setPen(QPen(OverlayPalette::withAlpha(OverlayPalette::secondaryText(m_darkScheme), 0.25), 2));
    painter.drawEllipse(arc);
    QPen accent(OverlayPalette::mintText(m_darkScheme), 2);
    accent.setCapStyle(Qt::RoundCap);
    painter.setPen(accent);
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(arc, int(-m_angle * 16), 100 * 16);
    painter.setPen(OverlayPalette::secondaryText(m_darkScheme));
    painter.drawText(QRect(arcSize + gap, 0, width() - arcSize - gap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(text));
}

void ReadingIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing restarts the turn from 0 degrees.
    m_turn->start();
}

void ReadingIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn->stop();
}
