#pragma once

#include <QList>
#include <QString>

#include <optional>

// The overlay's colour scheme setting, stored as its raw value under "appearanceMode". What it
// means for a page now is ColorScheme's answer.
enum class AppearanceMode {
    system,
    light,
    dark,
};

namespace AppearanceModes {

QList<AppearanceMode> allCases();
QString rawValue(AppearanceMode mode);
// Nothing for any string that is not exactly one of the raw values.
std::optional<AppearanceMode> fromRawValue(const QString& raw);

// true: always dark, false: always light, nothing: follow the desktop.
std::optional<bool> forcedDarkMode(AppearanceMode mode);

// Whether the desktop's own colour scheme is dark, judged from the application palette. Only
// ColorScheme asks it; everything else asks ColorScheme.
bool systemPrefersDark();

} // namespace AppearanceModes
