#pragma once

#include <QColor>

// The values of the overlay's glass layers for one appearance: the material drawn first, the tint
// washed over it, and the overlay layer the window controller keeps on the current glass.
struct GlassAppearance {
    enum class Material { hudWindow, titlebar };

    // The material's opacity where nothing blurs the window behind (most Linux compositors): the
    // window behind no longer competes with the panel's texts.
    static constexpr double plainMaterialOpacity = 0.94;
    // Where the window manager blurs behind the panel the material stays translucent.
    static constexpr double blurredMaterialOpacity = 0.75;

    bool dark = true;
    Material material = Material::hudWindow;
    QColor materialColor;
    bool emphasized = true;
    QColor tint;
    QColor overlayColor;
    double overlayOpacity = 0.18;

    // darkness: the glass is dark (ColorScheme's answer); opacity: the user's
    // "glassOpacity"; reduceTransparency: the desktop asks for fewer see-through surfaces;
    // blurredBehind: the window manager blurs what lies behind the glass.
    static GlassAppearance resolve(bool darkness, double opacity, bool reduceTransparency = false,
                                   bool blurredBehind = false);

    // The material drawn first, under the overlay layer and the tint.
    static QColor materialColorFor(bool darkness, Material material, bool blurredBehind);

    // The tint alone, as the glass view applies it from its own opacity.
    static QColor tintColor(bool darkness, double opacity, bool reduceTransparency);
    // The overlay layer's opacity: the user's value, raised to a floor, at most 1.
    static double overlayLayerOpacity(bool darkness, double opacity);
    static QColor overlayLayerColor(bool darkness);

    bool operator==(const GlassAppearance&) const = default;
};
