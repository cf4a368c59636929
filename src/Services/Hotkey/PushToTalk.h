#pragma once

#include "Platform/HotkeyEvent.h"

#include <QList>

// The push-to-talk key as a state machine over key events, with no timers and no platform: idle
// until the voice key goes down with exactly its modifiers, then active until the key comes up or
// one of its modifiers is let go. Both the system-wide and the in-application key monitors feed
// the same machine, so a press seen in one is released by the other.
class PushToTalk {
public:
    enum class Action { none, start, stop };

    struct Outcome {
        Action action = Action::none;
        // Whether an in-application monitor must keep the event from the application: the press,
        // and every key event while a press is active.
        bool swallow = false;

        bool operator==(const Outcome&) const = default;
    };

    // The key codes of the voice key and its modifiers (Shift, Control, Alt, Meta). An empty
    // key-code list never starts a press.
    void setKey(const QList<quint32>& keyCodes, Qt::KeyboardModifiers modifiers);
    QList<quint32> keyCodes() const { return m_keyCodes; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    Outcome handle(const HotkeyEvent& event);

    bool isActive() const { return m_active; }
    // Ends a press without its release (the release was lost); true when one was active.
    bool reset();

private:
    QList<quint32> m_keyCodes;
    Qt::KeyboardModifiers m_modifiers;
    bool m_active = false;
};
