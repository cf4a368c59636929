/*
 * Exposes the toolbar's pinned state and its hint setting, both read from the shared Defaults
 * store with true when unset, and turns a double click on the row into a lock toggle. Listeners
 * hear of changes only through Defaults' change signal, so toggleLock() emits nothing itself.
 */
#include "Features/Overlay/ToolbarModel.h"

#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"

ToolbarModel::ToolbarModel(QObject* parent) : QObject(parent) {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::toolbarLocked))
            Q_EMIT lockedChanged(isLocked());
        else if (key == QLatin1String(SettingsKey::showToolbarHints))
            Q_EMIT hintsEnabledChanged(hintsEnabled());
    });
}

bool ToolbarModel::isLocked() const {
    return Defaults::shared().boolValue(SettingsKey::toolbarLocked, true);
}

bool ToolbarModel::hintsEnabled() const {
    return Defaults::shared().boolValue(SettingsKey::showToolbarHints, true);
}

QString ToolbarModel::accessibilityValue() const {
    return isLocked() ? QStringLiteral("Pinned") : QStringLiteral("Not pinned");
}

void ToolbarModel::toggleLock() {
    Defaults::shared().setValue(SettingsKey::toolbarLocked, !isLocked());
}

bool ToolbarModel::rowClicked(QPointF location) {
    // Only a click that m_doubleClick, timed by the shared clock, counts as completing a double
    // click toggles the lock; any other click returns false.
    if (!m_doubleClick.click(Clock::shared().now(), location))
        return false;
    toggleLock();
    return true;
}
