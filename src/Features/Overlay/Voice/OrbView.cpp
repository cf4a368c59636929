/*
 * Paints the voice orb on every frame from OrbGeometry. It feeds its eased level and the time
 * since construction into layers(), then draws, back to front, the wave and ripple outlines, glow,
 * halo, core shadow, core, highlight and microphone symbol. A 16 ms timer drives repaints while
 * the widget is visible and not resting; showEvent, hideEvent and setResting start and stop it.
 * The level moves through an 80 ms animation whose steps also repaint. Resting freezes every phase
 * at time 0, greys the colours and drops the glow, halo and core shadow.
 */
#include "Features/Overlay/Voice/OrbView.h"

#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int levelAnimationMs = 80;
constexpr int frameIntervalMs = 16;
constexpr int symbolSize = 24;

// The square box of a circle of that diameter around centre, as drawEllipse takes it.
QRectF circleRect(const QPointF& centre, double diameter) {
    return {centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter};
}

// A filled circle softened at its edge by radius blur, the way a blurred disc looks.
void paintSoftDisc(QPainter& painter, const QPointF& centre, double diameter, const QColor& color,
                   double blur) {
    // The gradient reaches blur beyond the rim and stays solid until blur inside it: diameter 80
    // with blur 25 gives radius 65 and a solid stop at 15/65, about 0.23. The max() keeps a blur
    // wider than the radius from giving a negative stop.
    const double radius = diameter / 2 + blur;
    QRadialGradient gradient(centre, radius);
    const double solidUntil = std::max(0.0, (diameter / 2 - blur) / radius);
    gradient.setColorAt(0.0, color);
    gradient.setColorAt(solidUntil, color);
    gradient.setColorAt(1.0, OverlayPalette::withAlpha(color, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

OrbView::OrbView(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {
    // Mouse events pass through the orb to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_levelAnimation.setDuration(levelAnimationMs);
    m_levelAnimation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_levelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_level = value.toDouble();
        update();
    });
    m_frames.setInterval(frameIntervalMs);
    // Each tick only repaints; paintEvent reads the clock itself, so a late tick jumps ahead
    // instead of slowing the animation.
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

QSize OrbView::sizeHint() const {
    // A frame of 200 with 40 of overhang on each side gives 280 square.
    const int side = int(OrbGeometry::frameSize) + 2 * overhang;
    return {side, side};
}

void OrbView::setLevel(double level) {
    m_levelAnimation.stop();
    // A level of zero or below skips the ease and drops at once, so silence shows immediately.
    if (level <= 0.0) {
        m_level = 0.0;
        update();
        return;
    }
    // The ease starts from the level now shown, so a new value arriving mid-ease carries on from
    // where the orb is.
    m_levelAnimation.setStartValue(m_level);
    m_levelAnimation.setEndValue(level);
    m_levelAnimation.start();
}

void OrbView::setRecording(bool recording) {
    if (m_recording == recording)
        return;
    m_recording = recording;
    update();
}

void OrbView::setResting(bool resting) {
    if (m_resting == resting)
        return;
    m_resting = resting;
    // Frames run only while the orb is not resting and is visible; if it is hidden now, showEvent
    // starts them later.
    if (resting)
        m_frames.stop();
    else if (isVisible())
        m_frames.start();
    update();
}

QString OrbView::symbolName() const {
    return m_recording ? QStringLiteral("mic.fill") : QStringLiteral("mic");
}

void OrbView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_resting)
        m_frames.start();
}

void OrbView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frames.stop();
}

void OrbView::paintEvent(QPaintEvent*) {
    using namespace OrbGeometry;
    // Resting passes time 0, where every phase is 0, so the still orb is drawn in its resting
    // pose.
    const Layers orb = layers(m_level, phasesAt(m_resting ? 0 : m_clock.elapsed()));
    // A resting orb is grey and gives off no glow: nothing there is ready to listen.
    const QColor mint = m_resting ? OverlayPalette::orbUnavailable(m_dark) : OverlayPalette::mint(m_dark);
    const QColor teal = m_resting ? OverlayPalette::orbUnavailable(m_dark) : OverlayPalette::orbTeal(m_dark);
    const QPointF centre = QRectF(rect()).center();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const auto outline = [&](const Circle& circle) {
        // The layer opacity goes on the painter and the paint opacity on the pen colour, so the
        // two multiply.
        painter.setOpacity(std::clamp(circle.opacity, 0.0, 1.0));
        painter.setPen(QPen(OverlayPalette::withAlpha(mint, circle.paintOpacity), lineWidth));
        painter.setBrush(Qt::NoBrush);
        const double d = circle.diameter * circle.scale;
        painter.drawEllipse(circleRect(centre, d));
    };
    for (const Circle& wave : orb.waves)
        outline(wave);
    for (const Circle& ripple : orb.ripples)
        outline(ripple);
    // Resets the painter opacity so the last ripple's opacity does not carry into the fills below.
    painter.setOpacity(1.0);

    if (!m_resting)
        paintSoftDisc(painter, centre, orb.glow.diameter,
                      OverlayPalette::withAlpha(mint, orb.glow.paintOpacity), glowBlur);

    // The halo: a radial gradient from 8 to 45 from the centre, softened a little.
    if (!m_resting) {
        const double radius = orb.halo.diameter / 2 + haloBlur;
        QRadialGradient gradient(centre, radius);
        // Turns a distance from the centre into a gradient stop, clamped so that a small halo
        // still gives valid stops.
        const auto at = [radius](double r) { return std::clamp(r / radius, 0.0, 1.0); };
        gradient.setColorAt(at(haloInnerRadius), OverlayPalette::withAlpha(mint, orb.halo.paintOpacity));
        // The edge stop sits at 45 or blur inside the halo's rim, whichever is nearer the centre:
        // at level 0 the halo is 70 wide, so the stop falls at 30 of a 40 radius.
        gradient.setColorAt(at(std::min(haloOuterRadius, orb.halo.diameter / 2 - haloBlur)),
                            OverlayPalette::withAlpha(mint, haloEdgeOpacity));
        gradient.setColorAt(1.0, OverlayPalette::withAlpha(mint, 0.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    }

    // The core's shadow, then the core, breathing with the pulse.
    const double coreDiameter = orb.core.diameter * orb.core.scale;
    if (!m_resting)
        paintSoftDisc(painter, centre, coreDiameter, OverlayPalette::withAlpha(mint, orb.coreShadowOpacity),
                      orb.coreShadowRadius);
    {
        // The gradient radius scales with the pulse along with the diameter, so the shading
        // breathes with the core; unlike the glow, halo and shadow, the core is drawn even at
        // rest.
        QRadialGradient gradient(centre, orb.coreGradientRadius * orb.core.scale);
        gradient.setColorAt(0.0, mint);
        gradient.setColorAt(0.5, OverlayPalette::withAlpha(mint, orb.coreMiddleOpacity));
        gradient.setColorAt(1.0, OverlayPalette::withAlpha(teal, 0.5));
        painter.setBrush(gradient);
        painter.drawEllipse(circleRect(centre, coreDiameter));
    }

    // The highlight, up and to the left.
    {
        // The highlight is a 35-wide box moved 5 up and 5 left. Its gradient is centred 35% across
        // and down the box and reaches 18 from there, so it fades out before the far edges.
        const QRectF box = circleRect(centre + highlightOffset, orb.highlight.diameter);
        const QPointF focus(box.left() + highlightCentre.x() * box.width(),
                            box.top() + highlightCentre.y() * box.height());
        QRadialGradient gradient(focus, highlightRadius);
        gradient.setColorAt(0.0, OverlayPalette::withAlpha(Qt::white, orb.highlight.paintOpacity));
        gradient.setColorAt(1.0, OverlayPalette::withAlpha(Qt::white, 0.0));
        painter.setBrush(gradient);
        painter.drawEllipse(box);
    }

    // The microphone, white with a faint shadow.
    const qreal ratio = devicePixelRatioF();
    const QPixmap shadow =
        Symbols::pixmap(symbolName(), OverlayPalette::withAlpha(Qt::black, 0.2), symbolSize, ratio);
    const QPixmap symbol = Symbols::pixmap(symbolName(), Qt::white, symbolSize, ratio);
    const QPointF topLeft = centre - QPointF(symbolSize / 2.0, symbolSize / 2.0);
    // The shadow is the same symbol in black at 20% alpha, drawn half a pixel lower and under the
    // white one.
    painter.drawPixmap(topLeft + QPointF(0.0, 0.5), shadow);
    painter.drawPixmap(topLeft, symbol);
}
