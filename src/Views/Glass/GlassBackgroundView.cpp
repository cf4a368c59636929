/*
 * Paints the rounded glass in four passes, material, optional overlay layer, tint and rim, from a
 * GlassAppearance that is recomputed whenever darkness, opacity or blur change and repainted only
 * when it differs. Each parameter change also registers the view with the shared
 * OverlayAppearance, which makes it the current glass and may call back into its setters.
 * shapeChanged fires on radius, size, position and show changes so the blur behind the window can
 * follow the rounded outline.
 */
#include "Views/Glass/GlassBackgroundView.h"

#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/OverlayPalette.h"

#include <QPainter>
#include <QPainterPath>

GlassBackgroundView::GlassBackgroundView(double cornerRadius, double userOpacity, bool dark,
                                         OverlayAppearance* overlayAppearance, QWidget* parent)
    : QWidget(parent), m_overlayAppearance(overlayAppearance), m_dark(dark) {
    // The widget fills nothing itself: only the rounded paths drawn in paintEvent cover it,
    // leaving the corners transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    apply(cornerRadius, userOpacity, dark);
}

void GlassBackgroundView::setParameters(double cornerRadius, double userOpacity, bool dark) {
    apply(cornerRadius, userOpacity, dark);
}

void GlassBackgroundView::apply(double cornerRadius, double userOpacity, bool dark) {
    setCornerRadius(cornerRadius);
    // Opacity and darkness are stored before updateAppearance so the resolved look uses the new
    // values.
    m_currentOpacity = userOpacity;
    m_dark = dark;
    updateAppearance();
    if (m_overlayAppearance) {
        // Registration makes this the current glass, moves the overlay layer here and pushes the
        // opacity to the shared appearance, which writes back into this view's setters.
        m_overlayAppearance->registerBackgroundView(this, cornerRadius);
        m_overlayAppearance->updateUserOpacity(userOpacity);
    }
}

void GlassBackgroundView::setCornerRadius(double radius) {
    // An unchanged radius neither repaints nor emits shapeChanged.
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    update();
    Q_EMIT shapeChanged();
}

void GlassBackgroundView::updateAppearance() {
    // Asked again on every change of the settings: the glass, under the whole panel, is painted
    // again only when its look changed.
    const GlassAppearance appearance =
        GlassAppearance::resolve(m_dark, m_currentOpacity, m_reduceTransparency, m_blurredBehind);
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    update();
}

void GlassBackgroundView::setBlurredBehind(bool blurred) {
    if (blurred == m_blurredBehind)
        return;
    m_blurredBehind = blurred;
    updateAppearance();
}

QRegion GlassBackgroundView::shape() const {
    QPainterPath glass;
    glass.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // The rounded path is flattened to an integer polygon, since QRegion takes no curves.
    return QRegion(glass.toFillPolygon().toPolygon());
}

void GlassBackgroundView::setOverlayLayer(std::optional<OverlayLayer> layer) {
    // Passing nullopt removes the layer, as happens when another glass is registered.
    if (m_overlayLayer == layer)
        return;
    m_overlayLayer = layer;
    update();
}

void GlassBackgroundView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT shapeChanged();
}

void GlassBackgroundView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT shapeChanged();
}

void GlassBackgroundView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Q_EMIT shapeChanged();
}

void GlassBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Inset by half a pixel so the 1-pixel rim stroke, centred on the path, stays inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath glass;
    glass.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.fillPath(glass, m_appearance.materialColor);

    if (m_overlayLayer) {
        QPainterPath layer;
        layer.addRoundedRect(bounds, m_overlayLayer->cornerRadius, m_overlayLayer->cornerRadius);
        // The layer's own opacity and corner radius apply only here; restoring 1.0 keeps the tint
        // and rim at their full alpha.
        painter.setOpacity(m_overlayLayer->opacity);
        painter.fillPath(layer, m_overlayLayer->color);
        painter.setOpacity(1.0);
    }

    // The tint goes over the overlay layer, washing both the material and the layer.
    painter.fillPath(glass, m_appearance.tint);

    // A faint rim so the glass reads as an edge on any background.
    painter.setPen(QPen(OverlayPalette::glassRim(m_appearance.dark), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glass);
}
