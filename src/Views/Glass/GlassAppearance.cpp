#include "Views/Glass/GlassAppearance.h"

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
        result.emphasized = true;
    } else {
        result.material = reduceTransparency ? Material::titlebar : Material::hudWindow;
        result.emphasized = false;
    }
    result.materialColor = materialColorFor(darkness, result.material, blurredBehind);
    return result;
}

QColor GlassAppearance::materialColorFor(bool darkness, Material material, bool blurredBehind) {
    if (material == Material::titlebar)
        return QColor(236, 236, 236);
    QColor color = darkness ? QColor(22, 22, 26) : QColor(246, 246, 248);
    color.setAlphaF(float(blurredBehind ? blurredMaterialOpacity : plainMaterialOpacity));
    return color;
}

QColor GlassAppearance::tintColor(bool darkness, double opacity, bool reduceTransparency) {
    if (darkness)
        return QColor::fromRgbF(0, 0, 0, float(std::clamp(opacity * 0.95 + 0.05, 0.0, 1.0)));
    if (reduceTransparency && opacity <= 0.85)
        return QColor::fromRgbF(1, 1, 1, 0.85f);
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(opacity, 0.0, 1.0)));
}

double GlassAppearance::overlayLayerOpacity(bool darkness, double opacity) {
    const double floor = darkness ? 0.18 : 0.14;
    return std::min(std::max(opacity, floor), 1.0);
}

QColor GlassAppearance::overlayLayerColor(bool darkness) {
    return darkness ? QColor::fromRgbF(1, 1, 1, 0.10f) : QColor::fromRgbF(0, 0, 0, 0.08f);
}
