/*
 * Grabs no chord, warning in the log once per object, and reads keys only from in-app key events,
 * using the Qt key value as the key code.
 */
#include "Platform/NoGlobalHotkeys.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNoGlobalHotkeys, "brimwell.hotkeys")

bool NoGlobalHotkeys::grab(const QString& name, QKeyCombination chord) {
    if (!m_warned) {
        m_warned = true;
        qCWarning(lcNoGlobalHotkeys).noquote()
            << "Global shortcuts need an X11 session; the Qt platform here is"
            << QGuiApplication::platformName()
            << "- bind the command brimwell in the desktop's own shortcut settings instead.";
    }
    return false;
}

QList<quint32> NoGlobalHotkeys::keyCodes(QKeyCombination chord) const {
    // The modifiers are dropped: only the chord's Qt key value is given as its key code.
    return {quint32(chord.key())};
}

std::optional<HotkeyEvent> NoGlobalHotkeys::translate(const QKeyEvent& event) const {
    return fromQtKeyEvent(event);
}
