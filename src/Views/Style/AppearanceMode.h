#pragma once

#include <QList>
#include <QString>

#include <optional>

class Defaults;

// The overlay's colour scheme setting, stored as its raw value under "appearanceMode".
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

// The stored setting as the pages read it: an unreadable or missing value gives dark.
AppearanceMode stored(const Defaults& defaults);

// true: always dark, false: always light, nothing: follow the desktop.
std::optional<bool> forcedDarkMode(AppearanceMode mode);
// The same mapping from a raw string: "dark", "light", anything else (missing too) follows the desktop.
std::optional<bool> forcedDarkMode(const QString& raw);

// Whether the desktop's own colour scheme is dark, judged from the application palette.
bool systemPrefersDark();
// Whether a page in this mode is drawn dark now.
bool isEffectivelyDark(AppearanceMode mode);

} // namespace AppearanceModes
