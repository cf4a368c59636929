#include "Views/Glass/OverlayAppearance.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Glass/GlassOpacity.h"

OverlayAppearance::OverlayAppearance(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {
    m_pendingUserOpacity = GlassOpacity::stored(m_defaults);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // A new opacity, 0 included, re-applies the panel's tint at once.
        if (key == QLatin1String(SettingsKey::glassOpacity))
            updateUserOpacity(GlassOpacity::stored(m_defaults));
        settingsChanged();
    });
}

void OverlayAppearance::applyCoordinator() {
    GlassBackgroundView* view = m_coordinator.view;
    if (!view)
        return;
    GlassBackgroundView::OverlayLayer layer;
    layer.cornerRadius = m_coordinator.cornerRadius;
    layer.color = GlassAppearance::overlayLayerColor(m_coordinator.isDarkMode);
    layer.opacity = GlassAppearance::overlayLayerOpacity(m_coordinator.isDarkMode, m_coordinator.userOpacity);
    view->setCornerRadius(m_coordinator.cornerRadius);
    view->setOverlayLayer(layer);
}

void OverlayAppearance::applyToCurrentView() {
    GlassBackgroundView* view = m_currentBackgroundView;
    if (!view)
        return;
    view->setCurrentOpacity(m_pendingUserOpacity);
    view->updateAppearance();
    view->setForcedDarkMode(
        AppearanceModes::forcedDarkMode(m_defaults.stringValue(SettingsKey::appearanceMode)));
    view->updateAppearance();
}

void OverlayAppearance::registerBackgroundView(GlassBackgroundView* view, double cornerRadius) {
    if (!view)
        return;
    m_latestCornerRadius = cornerRadius;
    // One overlay layer exists: registering another glass moves it there.
    if (m_coordinator.view && m_coordinator.view != view)
        m_coordinator.view->setOverlayLayer(std::nullopt);
    m_coordinator.view = view;
    m_coordinator.cornerRadius = cornerRadius;
    applyCoordinator();
    m_coordinator.userOpacity = m_pendingUserOpacity;
    m_coordinator.isDarkMode = resolvedDarkMode();
    applyCoordinator();

    m_currentBackgroundView = view;
    view->setForcedDarkMode(
        AppearanceModes::forcedDarkMode(m_defaults.stringValue(SettingsKey::appearanceMode)));
    view->updateAppearance();
}

void OverlayAppearance::updateUserOpacity(double opacity) {
    m_pendingUserOpacity = opacity;
    m_coordinator.userOpacity = opacity;
    m_coordinator.isDarkMode = resolvedDarkMode();
    applyCoordinator();
    if (GlassBackgroundView* view = m_currentBackgroundView) {
        view->setCurrentOpacity(opacity);
        view->updateAppearance();
        view->setForcedDarkMode(
            AppearanceModes::forcedDarkMode(m_defaults.stringValue(SettingsKey::appearanceMode)));
        view->updateAppearance();
    }
}

void OverlayAppearance::refresh() {
    m_coordinator.isDarkMode = resolvedDarkMode();
    m_coordinator.cornerRadius = m_latestCornerRadius;
    applyCoordinator();
    applyToCurrentView();
    m_panelDarkMode = AppearanceModes::forcedDarkMode(m_defaults.stringValue(SettingsKey::appearanceMode));
}

bool OverlayAppearance::resolvedDarkMode() const {
    const QString raw = m_defaults.stringValue(SettingsKey::appearanceMode, QStringLiteral("system"));
    return AppearanceModes::forcedDarkMode(raw).value_or(AppearanceModes::systemPrefersDark());
}

void OverlayAppearance::settingsChanged() {
    const double opacity = GlassOpacity::stored(m_defaults);
    if (opacity != 0.0)
        m_pendingUserOpacity = opacity;
    refresh();
}
