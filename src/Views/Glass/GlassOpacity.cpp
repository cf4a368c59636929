/*
 * Reads the "glassOpacity" setting and forces any value into 0..1, NaN to 0.
 */
#include "Views/Glass/GlassOpacity.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"

#include <algorithm>
#include <cmath>

double GlassOpacity::valid(double stored) {
    // NaN would pass through std::clamp unchanged, so it is caught first.
    if (std::isnan(stored))
        return 0.0;
    return std::clamp(stored, 0.0, 1.0);
}

double GlassOpacity::stored(const Defaults& defaults) {
    return valid(defaults.doubleValue(SettingsKey::glassOpacity, 0.0));
}
