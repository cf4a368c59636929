#include "Views/Glass/GlassBackgroundView.h"

#include "Views/Glass/OverlayAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor materialColor(const GlassAppearance& appearance) {
    if (appearance.material == GlassAppearance::Material::titlebar)
        return QColor(236, 236, 236);
    return appearance.dark ? QColor(22, 22, 26, 150) : QColor(246, 246, 248, 165);
}

} // namespace

GlassBackgroundView::GlassBackgroundView(double cornerRadius, double userOpacity,
                                         AppearanceMode appearanceMode, OverlayAppearance* overlayAppearance,
                                         QWidget* parent)
    : QWidget(parent), m_overlayAppearance(overlayAppearance) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setCornerRadius(cornerRadius);
    updateAppearance();
    apply(cornerRadius, userOpacity, appearanceMode);
}

void GlassBackgroundView::setParameters(double cornerRadius, double userOpacity,
                                        AppearanceMode appearanceMode) {
    apply(cornerRadius, userOpacity, appearanceMode);
}

void GlassBackgroundView::apply(double cornerRadius, double userOpacity, AppearanceMode appearanceMode) {
    setCornerRadius(cornerRadius);
    m_currentOpacity = userOpacity;
    updateAppearance();
    m_forcedDarkMode = AppearanceModes::forcedDarkMode(appearanceMode);
    updateAppearance();
    if (m_overlayAppearance) {
        m_overlayAppearance->registerBackgroundView(this, cornerRadius);
        m_overlayAppearance->updateUserOpacity(userOpacity);
    }
}

void GlassBackgroundView::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    update();
}

void GlassBackgroundView::updateAppearance() {
    const bool dark = m_forcedDarkMode.value_or(m_adoptedDark.value_or(AppearanceModes::systemPrefersDark()));
    m_adoptedDark = dark;
    m_appearance = GlassAppearance::resolve(dark, m_currentOpacity, m_reduceTransparency);
    update();
}

void GlassBackgroundView::setOverlayLayer(std::optional<OverlayLayer> layer) {
    if (m_overlayLayer == layer)
        return;
    m_overlayLayer = layer;
    update();
}

void GlassBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath glass;
    glass.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.fillPath(glass, materialColor(m_appearance));

    if (m_overlayLayer) {
        QPainterPath layer;
        layer.addRoundedRect(bounds, m_overlayLayer->cornerRadius, m_overlayLayer->cornerRadius);
        painter.setOpacity(m_overlayLayer->opacity);
        painter.fillPath(layer, m_overlayLayer->color);
        painter.setOpacity(1.0);
    }

    painter.fillPath(glass, m_appearance.tint);

    // A faint rim so the glass reads as an edge on any background.
    painter.setPen(QPen(m_appearance.dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 22), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glass);
}
