/*
 * Maps the three appearance modes to and from the strings the settings store, turns a mode into a
 * forced dark or light answer, and judges from the application palette whether the desktop is
 * dark. fromRawValue tries each mode of allCases() through rawValue, so the two must name the same
 * modes.
 */
#include "Views/Style/AppearanceMode.h"

#include <QGuiApplication>
#include <QPalette>

namespace AppearanceModes {

QList<AppearanceMode> allCases() {
    return {AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};
}

QString rawValue(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    // Only reached for a value outside the three cases; it reads as system.
    return QStringLiteral("system");
}

std::optional<AppearanceMode> fromRawValue(const QString& raw) {
    for (AppearanceMode mode : allCases()) {
        // The match is exact and case-sensitive: "Dark" or " dark" finds no mode.
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<bool> forcedDarkMode(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::light:
        return false;
    case AppearanceMode::system:
        break;
    }
    return std::nullopt;
}

bool systemPrefersDark() {
    // Qt 6.4 has no colour-scheme query; a dark desktop theme gives a dark window colour.
    const QPalette palette = QGuiApplication::palette();
    // A dark theme draws light text on a dark window, so a window darker than its text means dark;
    // equal lightness reads as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace AppearanceModes
