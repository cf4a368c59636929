#pragma once

#include "Views/Glass/GlassAppearance.h"
#include "Views/Style/AppearanceMode.h"

#include <QColor>
#include <QWidget>

#include <optional>

class OverlayAppearance;

// The rounded, translucent glass behind an overlay page: a material, a tint washed over it by the
// user's "glassOpacity", and, on the glass the overlay's appearance currently keeps in step, its
// overlay layer. Real see-through needs a compositor; blur behind is its business.
class GlassBackgroundView : public QWidget {
    Q_OBJECT
public:
    struct OverlayLayer {
        QColor color;
        double opacity = 1.0;
        double cornerRadius = 16.0;
        bool operator==(const OverlayLayer&) const = default;
    };

    // Builds the glass and registers it with the overlay's appearance (none: a glass on its own).
    GlassBackgroundView(double cornerRadius, double userOpacity, AppearanceMode appearanceMode,
                        OverlayAppearance* overlayAppearance, QWidget* parent = nullptr);

    // A page's new values: applied, then registered again, so the glass updated last is the one
    // the appearance keeps in step.
    void setParameters(double cornerRadius, double userOpacity, AppearanceMode appearanceMode);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double currentOpacity() const { return m_currentOpacity; }
    void setCurrentOpacity(double opacity) { m_currentOpacity = opacity; }
    std::optional<bool> forcedDarkMode() const { return m_forcedDarkMode; }
    void setForcedDarkMode(std::optional<bool> dark) { m_forcedDarkMode = dark; }
    // The desktop asks for fewer see-through surfaces; no Linux desktop says so today.
    void setReduceTransparency(bool reduce) { m_reduceTransparency = reduce; }

    // Decides dark or light and recomputes the layers. Without a forced mode the first decision
    // sticks for the life of the view, as the look the glass took on.
    void updateAppearance();
    const GlassAppearance& appearance() const { return m_appearance; }

    void setOverlayLayer(std::optional<OverlayLayer> layer);
    std::optional<OverlayLayer> overlayLayer() const { return m_overlayLayer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(double cornerRadius, double userOpacity, AppearanceMode appearanceMode);

    OverlayAppearance* m_overlayAppearance = nullptr;
    double m_cornerRadius = 16.0;
    double m_currentOpacity = 0.15;
    std::optional<bool> m_forcedDarkMode;
    std::optional<bool> m_adoptedDark;
    bool m_reduceTransparency = false;
    GlassAppearance m_appearance;
    std::optional<OverlayLayer> m_overlayLayer;
};
