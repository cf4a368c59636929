#pragma once

#include "Views/Glass/GlassAppearance.h"

#include <QColor>
#include <QRegion>
#include <QWidget>

#include <optional>

class OverlayAppearance;

// The rounded, translucent glass behind an overlay page: a material, a tint washed over it by the
// user's "glassOpacity", and, on the glass the overlay's appearance currently keeps in step, its
// overlay layer. Where the window manager blurs behind the panel the material stays translucent;
// elsewhere it is nearly opaque, so the window behind never competes with the texts.
class GlassBackgroundView : public QWidget {
    Q_OBJECT
public:
    struct OverlayLayer {
        QColor color;
        double opacity = 1.0;
        double cornerRadius = 16.0;
        bool operator==(const OverlayLayer&) const = default;
    };

    // Builds the glass, dark or light as the overlay's ColorScheme answers, and registers it with the
    // overlay's appearance (none: a glass on its own).
    GlassBackgroundView(double cornerRadius, double userOpacity, bool dark,
                        OverlayAppearance* overlayAppearance, QWidget* parent = nullptr);

    // A page's new values: applied, then registered again, so the glass updated last is the one
    // the appearance keeps in step.
    void setParameters(double cornerRadius, double userOpacity, bool dark);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double currentOpacity() const { return m_currentOpacity; }
    void setCurrentOpacity(double opacity) { m_currentOpacity = opacity; }
    bool isDark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    // The desktop asks for fewer see-through surfaces; no Linux desktop says so today.
    void setReduceTransparency(bool reduce) { m_reduceTransparency = reduce; }
    // Whether the window manager blurs what lies behind this glass.
    void setBlurredBehind(bool blurred);
    bool isBlurredBehind() const { return m_blurredBehind; }
    // The glass's rounded shape in its own coordinates, for the blur behind it.
    QRegion shape() const;

    // Recomputes the layers for the current darkness and opacity.
    void updateAppearance();
    const GlassAppearance& appearance() const { return m_appearance; }

    void setOverlayLayer(std::optional<OverlayLayer> layer);
    std::optional<OverlayLayer> overlayLayer() const { return m_overlayLayer; }

Q_SIGNALS:
    // The glass moved, took a new size or came on screen: its shape in the window changed.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void apply(double cornerRadius, double userOpacity, bool dark);

    OverlayAppearance* m_overlayAppearance = nullptr;
    double m_cornerRadius = 16.0;
    double m_currentOpacity = 0.15;
    bool m_dark = true;
    bool m_reduceTransparency = false;
    bool m_blurredBehind = false;
    GlassAppearance m_appearance;
    std::optional<OverlayLayer> m_overlayLayer;
};
