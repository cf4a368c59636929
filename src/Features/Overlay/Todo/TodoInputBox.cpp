/*
 * Draws the to-do field's rounded box behind a frameless, transparent line edit and fades the box
 * between its rest look and its focused look. setFocusedLook starts an eased animation from the
 * current level, so a change made mid-fade turns back smoothly from where it stands. Each
 * animation step stores the level and repaints. Both the fill alpha and the ring alpha are worked
 * out from that one level at paint time.
 */
#include "Features/Overlay/Todo/TodoInputBox.h"

#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr qreal cornerRadius = 10;
// The keyboard's ring: the focus ring's colour and width, so that it stands out of the glass.
constexpr qreal ringWidth = FocusRing::thickness;
// Alpha factors for the secondary colour at rest and when focused; at level 0.5 the fill is 0.06 +
// (0.12 − 0.06) × 0.5 = 0.09.
constexpr double restFill = 0.06;
constexpr double focusedFill = 0.12;

} // namespace

TodoInputBox::TodoInputBox(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_fade(new QVariantAnimation(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(0);
    m_field->setObjectName(QStringLiteral("todoInput"));
    m_field->setFrame(false);
    m_field->setAutoFillBackground(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(m_field);

    m_fade->setDuration(focusFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_level = value.toDouble();
        update();
    });
    // Dark-scheme colours until the page calls setColors with its own.
    setColors(OverlayPalette::primaryText(true), OverlayPalette::secondaryLabel(true),
              OverlayPalette::focusRing(true));
}

void TodoInputBox::setFocusedLook(bool focused) {
    // Asking for the look already set restarts nothing, so a fade in progress runs on.
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_fade->stop();
    m_fade->setStartValue(m_level);
    m_fade->setEndValue(focused ? 1.0 : 0.0);
    m_fade->start();
}

void TodoInputBox::setColors(const QColor& text, const QColor& secondary, const QColor& ring) {
    m_secondary = secondary;
    m_ring = ring;
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText,
                     OverlayPalette::legibleText(OverlayPalette::scaledAlpha(text, 0.4)));
    // The colours go in the palette alone: with a style sheet the field took the panel's palette
    // back, white text on the light page.
    m_field->setPalette(palette);
    update();
}

QColor TodoInputBox::fillColor() const {
    return OverlayPalette::scaledAlpha(m_secondary, restFill + (focusedFill - restFill) * m_level);
}

QColor TodoInputBox::ringColor() const {
    return OverlayPalette::scaledAlpha(m_ring, m_level);
}

void TodoInputBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the ring width on every side, so the stroke, which is centred on the path,
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(path, fillColor());
    // At level 0 no ring is stroked; the fill alone shows.
    if (m_level > 0.0) {
        painter.setPen(QPen(ringColor(), ringWidth));
        painter.drawPath(path);
    }
}
