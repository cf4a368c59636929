#pragma once

#include "Views/Style/AppearanceMode.h"

#include <QObject>

#include <functional>
#include <optional>

class Defaults;

// Whether the overlay is drawn dark or light: the one place that answers it. It reads the stored
// "appearanceMode" (nothing stored: the registered default, dark; a value that is no mode: system)
// and, for system, the desktop's colour scheme, which is read once for each showing of the panel
// (resolve()) so every page of one showing agrees. The settings page stores a new mode through
// Defaults; the answer follows at once and changed() tells the views that restyle.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    // Whether the desktop's own colour scheme is dark.
    using DesktopScheme = std::function<bool()>;

    explicit ColorScheme(const Defaults& defaults,
                         DesktopScheme desktopIsDark = &AppearanceModes::systemPrefersDark,
                         QObject* parent = nullptr);

    // The stored mode, as the settings page shows it.
    AppearanceMode mode() const;
    // true: always dark, false: always light, nothing: as the desktop.
    std::optional<bool> forcedDark() const;
    // The desktop's scheme as read at the last resolve().
    bool desktopIsDark() const { return m_desktopDark; }
    // Dark or light now: the mode, or the desktop's scheme for system.
    bool isDark() const;

    // Reads the desktop's scheme again: once for every showing.
    void resolve();

Q_SIGNALS:
    // The stored mode changed (isDark() may answer otherwise).
    void changed();

private:
    const Defaults& m_defaults;
    DesktopScheme m_desktopIsDark;
    bool m_desktopDark = false;
};
