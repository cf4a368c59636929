/*
 * Paints a toolbar icon control whose hover look follows one progress value from 0 to 1. Enter,
 * leave and focus events start a 150 ms animation toward 1 or 0, and each step repaints. Painting
 * scales the symbol up to 5%, draws a layered accent glow and a tint, and switches the symbol to
 * the accent colour from progress 0.5 or while highlighted. The hint label belongs to a
 * ControlHint, to which the scheme and hint setters pass through.
 */
#include "Features/Overlay/Chrome/ToolIconButton.h"

#include "Features/Overlay/Chrome/ControlHint.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int padding = 6;
constexpr qreal cornerRadius = 8;
} // namespace

ToolIconButton::ToolIconButton(const Style& style, Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_accent(OverlayPalette::mint(true)),
      m_hoverAnimation(new QVariantAnimation(this)),
      m_hint(new ControlHint(*this, clock, style.hint, true, style.hintOffset)) {
    // Reached by Tab within the toolbar (and F6 into it), never taken from the editor by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_hoverAnimation->setDuration(150);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toReal();
        update();
    });
}

ToolIconButton::~ToolIconButton() = default;

void ToolIconButton::setSymbol(const QString& symbol) {
    m_style.symbol = symbol;
    update();
}

void ToolIconButton::setIconColor(const QColor& color) {
    m_iconColor = color;
    update();
}

void ToolIconButton::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}

void ToolIconButton::setDarkScheme(bool dark) {
    m_dark = dark;
    m_hint->setDarkScheme(dark);
}

void ToolIconButton::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void ToolIconButton::setHintsEnabled(bool enabled) {
    m_hint->setEnabled(enabled);
}

ToolbarHintLabel* ToolIconButton::visibleHint() const {
    return m_hint->visibleLabel();
}

// Square: a 16 symbol gives 28 by 28, and a 13 symbol gives 25 by 25.
QSize ToolIconButton::sizeHint() const {
    const int side = m_style.symbolSize + 2 * padding;
    return QSize(side, side);
}

// The animation starts from the current progress, not from 0 or 1, so a pointer leaving halfway
// through the rise fades back from where it was.
void ToolIconButton::animateHover() {
    // The glow shows under the pointer and while the keyboard is on the control.
    const qreal target = m_hovered || hasFocus() ? 1.0 : 0.0;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void ToolIconButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    animateHover();
    QAbstractButton::enterEvent(event);
}

void ToolIconButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    animateHover();
    QAbstractButton::leaveEvent(event);
}

void ToolIconButton::focusInEvent(QFocusEvent* event) {
    animateHover();
    QAbstractButton::focusInEvent(event);
}

void ToolIconButton::focusOutEvent(QFocusEvent* event) {
    animateHover();
    QAbstractButton::focusOutEvent(event);
}

void ToolIconButton::keyPressEvent(QKeyEvent* event) {
    // Space presses it as any button; Return and Enter too, as on a dialog's buttons.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // animateClick shows the pressed look and emits clicked, as a Space press would.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ToolIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (hasFocus()) {
        // The keyboard's ring, so a control reached by keys shows where the keys are; it keeps its
        // place and its whole pixels while the symbol grows.
        painter.setPen(QPen(OverlayPalette::focusRing(m_dark), FocusRing::thickness));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(plate, cornerRadius, cornerRadius);
    }
    const qreal hover = m_hoverProgress;
    const QPointF centre = QRectF(rect()).center();
    // Scales about the centre, from 1.0 at rest to 1.05 at full hover. The focus ring is drawn
    // before this, so it stays unscaled.
    painter.translate(centre);
    painter.scale(1.0 + 0.05 * hover, 1.0 + 0.05 * hover);
    painter.translate(-centre);
    if (hover > 0) {
        // The accent glow under the pointer, three points down.
        for (int step = 4; step >= 1; --step) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(OverlayPalette::withAlpha(m_accent, 0.35 * hover / (step + 2)));
            painter.drawRoundedRect(plate.translated(0, 3).adjusted(-step, -step, step, step),
                                    cornerRadius + step, cornerRadius + step);
        }
    }
    // Highlighted, the tint eases from 0.1 at rest to 0.08 at full hover; otherwise it grows from
    // 0 to 0.08.
    const qreal fill = m_highlighted ? 0.1 + (0.08 - 0.1) * hover : 0.08 * hover;
    FlatIconButton::paintTint(painter, plate, m_accent, fill, cornerRadius);

    // Halfway through the hover animation, the symbol switches to the accent colour at once.
    const bool accented = m_highlighted || hover >= 0.5;
    const QColor color = accented ? m_accent : m_iconColor;
    // Rendered on each paint in the current colour and at the current device pixel ratio.
    const QPixmap symbol = Symbols::pixmap(m_style.symbol, color, m_style.symbolSize, devicePixelRatioF());
    const QRectF symbolRect(centre - QPointF(m_style.symbolSize / 2.0, m_style.symbolSize / 2.0),
                            QSizeF(m_style.symbolSize, m_style.symbolSize));
    if (!symbol.isNull()) {
        painter.drawPixmap(symbolRect.topLeft(), symbol);
    } else {
        // A symbol that is not shipped is drawn as a plain cross, so the control stays usable.
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = symbolRect.adjusted(3, 3, -3, -3);
        painter.drawLine(QPointF(cross.center().x(), cross.top()),
                         QPointF(cross.center().x(), cross.bottom()));
        painter.drawLine(QPointF(cross.left(), cross.center().y()),
                         QPointF(cross.right(), cross.center().y()));
    }
}
