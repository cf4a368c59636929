/*
 * Answers dark or light by reading the stored mode afresh on every call, but the desktop's scheme
 * only when resolve() runs. Pages asking between two resolve() calls therefore all see one desktop
 * answer.
 */
#include "Views/Style/ColorScheme.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"

ColorScheme::ColorScheme(const Defaults& defaults, DesktopScheme desktopIsDark, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_desktopIsDark(std::move(desktopIsDark)) {
    // Read once here, so isDark() has a desktop answer before the first showing.
    resolve();
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // Changes to other keys are ignored; the signal carries no value, so listeners ask
        // isDark() again.
        if (key == QLatin1String(SettingsKey::appearanceMode))
            Q_EMIT changed();
    });
}

AppearanceMode ColorScheme::mode() const {
    // Nothing stored reads as the value registered at launch, registered or not.
    static const QString registered =
        SettingsKey::registeredDefaults().value(QString::fromLatin1(SettingsKey::appearanceMode)).toString();
    const QString stored = m_defaults.stringValue(SettingsKey::appearanceMode, registered);
    // A stored string that spells no mode, such as "Dark", falls back to system.
    return AppearanceModes::fromRawValue(stored).value_or(AppearanceMode::system);
}

std::optional<bool> ColorScheme::forcedDark() const {
    return AppearanceModes::forcedDarkMode(mode());
}

bool ColorScheme::isDark() const {
    return forcedDark().value_or(m_desktopDark);
}

void ColorScheme::resolve() {
    // An empty function reads as light.
    m_desktopDark = m_desktopIsDark ? m_desktopIsDark() : false;
}
