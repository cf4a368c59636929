/*
 * Keeps every page's glass in step with the colour scheme and "glassOpacity". Each registered view
 * becomes the current one and takes the single overlay layer from the previous view, built by
 * applyCoordinator from the Coordinator's radius, darkness and opacity. Settings changes flow
 * through updateUserOpacity and settingsChanged into refresh, which re-reads the scheme and
 * reapplies both the layer and the current view's tint. Views are held through QPointer, so a
 * destroyed view simply reads as null and is skipped.
 */
#include "Views/Glass/OverlayAppearance.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Glass/GlassOpacity.h"
#include "Views/Style/ColorScheme.h"

OverlayAppearance::OverlayAppearance(Defaults& defaults, const ColorScheme& scheme, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_scheme(scheme) {
    m_pendingUserOpacity = GlassOpacity::stored(m_defaults);
    // Every settings change, of any key, ends in settingsChanged and so in a full refresh.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // A new opacity, 0 included, re-applies the panel's tint at once.
        if (key == QLatin1String(SettingsKey::glassOpacity))
            updateUserOpacity(GlassOpacity::stored(m_defaults));
        settingsChanged();
    });
}

void OverlayAppearance::applyCoordinator() {
    GlassBackgroundView* view = m_coordinator.view;
    // Nothing is drawn until a glass registers, and a destroyed one is skipped since the QPointer
    // reads null.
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
    view->setDark(m_scheme.isDark());
    view->updateAppearance();
}

void OverlayAppearance::registerBackgroundView(GlassBackgroundView* view, double cornerRadius) {
    if (!view)
        return;
    // Remembered so refresh can restore this radius onto the coordinator later.
    m_latestCornerRadius = cornerRadius;
    // One overlay layer exists: registering another glass moves it there.
    if (m_coordinator.view && m_coordinator.view != view)
        m_coordinator.view->setOverlayLayer(std::nullopt);
    m_coordinator.view = view;
    m_coordinator.cornerRadius = cornerRadius;
    applyCoordinator();
    // The coordinator takes the pending opacity and the scheme's current darkness here, so a newly
    // registered glass shows the latest values.
    m_coordinator.userOpacity = m_pendingUserOpacity;
    m_coordinator.isDarkMode = m_scheme.isDark();
    applyCoordinator();

    const bool changed = m_currentBackgroundView != view;
    m_currentBackgroundView = view;
    view->setBlurredBehind(m_blurredBehind);
    view->setDark(m_scheme.isDark());
    view->updateAppearance();
    // Re-registering the same view, as setParameters does, updates it without emitting the signal.
    if (changed)
        Q_EMIT currentBackgroundViewChanged(view);
}

void OverlayAppearance::setBlurredBehind(bool blurred) {
    // Stored so that glass registered later receives the same setting.
    m_blurredBehind = blurred;
    if (GlassBackgroundView* view = m_currentBackgroundView)
        view->setBlurredBehind(blurred);
}

void OverlayAppearance::updateUserOpacity(double opacity) {
    // Stored as pending too, so a view registered afterwards starts with this opacity.
    m_pendingUserOpacity = opacity;
    m_coordinator.userOpacity = opacity;
    m_coordinator.isDarkMode = m_scheme.isDark();
    applyCoordinator();
    if (GlassBackgroundView* view = m_currentBackgroundView) {
        view->setCurrentOpacity(opacity);
        view->updateAppearance();
        view->setDark(m_scheme.isDark());
        view->updateAppearance();
    }
}

void OverlayAppearance::refresh() {
    m_coordinator.isDarkMode = m_scheme.isDark();
    m_coordinator.cornerRadius = m_latestCornerRadius;
    applyCoordinator();
    applyToCurrentView();
    // Taken from the scheme's forced choice, so nothing here means the panel follows the desktop.
    m_panelDarkMode = m_scheme.forcedDark();
    Q_EMIT refreshed();
}

void OverlayAppearance::settingsChanged() {
    const double opacity = GlassOpacity::stored(m_defaults);
    // A stored 0 leaves the pending value as it is; a change of "glassOpacity" to 0 has already
    // set it through updateUserOpacity in the constructor's handler.
    if (opacity != 0.0)
        m_pendingUserOpacity = opacity;
    refresh();
}
