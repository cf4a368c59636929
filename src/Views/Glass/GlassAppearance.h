#pragma once

#include "Views/Style/AppearanceMode.h"

#include <QColor>

// The values of the overlay's glass layers for one appearance: the material drawn first, the tint
// washed over it, and the overlay layer the window controller keeps on the current glass.
struct GlassAppearance {
    enum class Material { hudWindow, titlebar };

    bool dark = true;
    Material material = Material::hudWindow;
    bool emphasized = true;
    QColor tint;
    QColor overlayColor;
    double overlayOpacity = 0.18;

    // darkness: the glass is dark (the mode forced it or the desktop is dark); opacity: the user's
    // "glassOpacity"; reduceTransparency: the desktop asks for fewer see-through surfaces.
    static GlassAppearance resolve(bool darkness, double opacity, bool reduceTransparency = false);
    static GlassAppearance resolve(AppearanceMode mode, bool systemDark, double opacity,
                                   bool reduceTransparency = false);

    // The tint alone, as the glass view applies it from its own opacity.
    static QColor tintColor(bool darkness, double opacity, bool reduceTransparency);
    // The overlay layer's opacity: the user's value, raised to a floor, at most 1.
    static double overlayLayerOpacity(bool darkness, double opacity);
    static QColor overlayLayerColor(bool darkness);

    bool operator==(const GlassAppearance&) const = default;
};
