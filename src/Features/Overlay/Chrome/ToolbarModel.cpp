/*
 * Reads the lock and hint settings from Defaults, true when unset, and turns Defaults' change
 * notices for those two keys into its own signals.
 */
#include "Features/Overlay/Chrome/ToolbarModel.h"

#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"

ToolbarModel::ToolbarModel(Defaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock) {
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::toolbarLocked))
            Q_EMIT lockedChanged(isLocked());
        else if (key == QLatin1String(SettingsKey::showToolbarHints))
            Q_EMIT hintsEnabledChanged(hintsEnabled());
    });
}

bool ToolbarModel::isLocked() const {
    return m_defaults.boolValue(SettingsKey::toolbarLocked, true);
}

bool ToolbarModel::hintsEnabled() const {
    return m_defaults.boolValue(SettingsKey::showToolbarHints, true);
}

QString ToolbarModel::accessibilityValue() const {
    return isLocked() ? QStringLiteral("Pinned") : QStringLiteral("Not pinned");
}

void ToolbarModel::toggleLock() {
    // Only writes the setting; lockedChanged is emitted only from the Defaults change handler.
    m_defaults.setValue(SettingsKey::toolbarLocked, !isLocked());
}

bool ToolbarModel::rowClicked(QPointF location) {
    // The detector gets the clock's time and each row click's location. The lock flips only when
    // the detector reports a completed double click.
    if (!m_doubleClick.click(m_clock.now(), location))
        return false;
    toggleLock();
    return true;
}
