/*
 * Derives each glass layer's colour and opacity from darkness, the user's opacity and the two
 * desktop flags. resolve combines the static helpers into one value that views compare to skip
 * needless repaints; each helper can also be called alone, as the overlay appearance does for the
 * overlay layer.
 */
#include "Views/Glass/GlassAppearance.h"

#include "Views/Style/OverlayPalette.h"

#include <algorithm>

GlassAppearance GlassAppearance::resolve(bool darkness, double opacity, bool reduceTransparency,
                                         bool blurredBehind) {
    GlassAppearance result;
    result.dark = darkness;
    result.tint = tintColor(darkness, opacity, reduceTransparency);
    result.overlayColor = overlayLayerColor(darkness);
    result.overlayOpacity = overlayLayerOpacity(darkness, opacity);
    if (darkness) {
        result.material = Material::hudWindow;
        // Dark glass always uses the hudWindow material, emphasized, whatever reduceTransparency
        // says.
        result.emphasized = true;
    } else {
        result.material = reduceTransparency ? Material::titlebar : Material::hudWindow;
        result.emphasized = false;
    }
    // Computed after the material is chosen because the titlebar material ignores darkness and
    // blur.
    result.materialColor = materialColorFor(darkness, result.material, blurredBehind);
    return result;
}

QColor GlassAppearance::materialColorFor(bool darkness, Material material, bool blurredBehind) {
    if (material == Material::titlebar)
        return OverlayPalette::titlebarMaterial();
    return OverlayPalette::withAlpha(OverlayPalette::glassMaterial(darkness),
                                     blurredBehind ? blurredMaterialOpacity : plainMaterialOpacity);
}

QColor GlassAppearance::tintColor(bool darkness, double opacity, bool reduceTransparency) {
    const QColor tint = OverlayPalette::glassTint(darkness);
    if (darkness)
        return OverlayPalette::withAlpha(tint, opacity * 0.95 + 0.05);
    if (reduceTransparency && opacity <= 0.85)
        return OverlayPalette::withAlpha(tint, 0.85);
    return OverlayPalette::withAlpha(tint, opacity);
}

double GlassAppearance::overlayLayerOpacity(bool darkness, double opacity) {
    const double floor = darkness ? 0.18 : 0.14;
    // Example: dark with 0.1 gives 0.18, light with 0.1 gives 0.14, and 1.3 is capped at 1.
    return std::min(std::max(opacity, floor), 1.0);
}

QColor GlassAppearance::overlayLayerColor(bool darkness) {
    return OverlayPalette::glassOverlayLayer(darkness);
}
