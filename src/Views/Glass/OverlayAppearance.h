#pragma once

#include "Views/Glass/GlassBackgroundView.h"

#include <QObject>
#include <QPointer>

#include <optional>

class ColorScheme;
class Defaults;

// The look of the overlay's glass, kept in step with the colour scheme and "glassOpacity". Each
// page's glass registers here as it is built; the glass registered last is the current one and
// carries the one overlay layer. The window controller refreshes it whenever the panel shows or
// becomes active.
class OverlayAppearance : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultCornerRadius = 16.0;

    OverlayAppearance(Defaults& defaults, const ColorScheme& scheme, QObject* parent = nullptr);

    void registerBackgroundView(GlassBackgroundView* view, double cornerRadius);
    void updateUserOpacity(double opacity);
    void refresh();
    // Whether the overlay is dark or light.
    const ColorScheme& scheme() const { return m_scheme; }

    double pendingUserOpacity() const { return m_pendingUserOpacity; }
    GlassBackgroundView* currentBackgroundView() const { return m_currentBackgroundView; }
    // The panel's appearance: dark, light, or nothing to follow the desktop.
    std::optional<bool> panelDarkMode() const { return m_panelDarkMode; }

    // Whether the window manager blurs behind the panel: the glass keeps a translucent material
    // there, and is nearly opaque elsewhere.
    void setBlurredBehind(bool blurred);
    bool isBlurredBehind() const { return m_blurredBehind; }

Q_SIGNALS:
    // Another glass became the current one.
    void currentBackgroundViewChanged(GlassBackgroundView* view);
    // Mode and opacity were applied again (the mode may have changed).
    void refreshed();

private:
    struct Coordinator {
        QPointer<GlassBackgroundView> view;
        double cornerRadius = defaultCornerRadius;
        double userOpacity = 0.35;
        bool isDarkMode = true;
    };

    void settingsChanged();
    void applyCoordinator();
    void applyToCurrentView();

    Defaults& m_defaults;
    const ColorScheme& m_scheme;
    Coordinator m_coordinator;
    double m_pendingUserOpacity = 0.0;
    double m_latestCornerRadius = defaultCornerRadius;
    QPointer<GlassBackgroundView> m_currentBackgroundView;
    std::optional<bool> m_panelDarkMode;
    bool m_blurredBehind = false;
};
