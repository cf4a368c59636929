#include "Services/Hotkey/PushToTalk.h"

namespace {
constexpr Qt::KeyboardModifiers kComparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;
}

void PushToTalk::setKey(const QList<quint32>& keyCodes, Qt::KeyboardModifiers modifiers) {
    m_keyCodes = keyCodes;
    m_modifiers = modifiers & kComparedModifiers;
}

PushToTalk::Outcome PushToTalk::handle(const HotkeyEvent& event) {
    const bool isVoiceKey = m_keyCodes.contains(event.keyCode);
    if (!m_active) {
        // Exactly the shortcut's modifiers: an extra Shift or Caps Lock means another chord.
        // NumLock says nothing about intent and is ignored.
        const bool exact = (event.modifiers & kComparedModifiers) == m_modifiers && !event.capsLock;
        if (event.kind == HotkeyEvent::Kind::press && isVoiceKey && exact) {
            m_active = true;
            return {Action::start, true};
        }
        return {Action::none, false};
    }

    if (event.kind == HotkeyEvent::Kind::release && isVoiceKey) {
        m_active = false;
        return {Action::stop, true};
    }
    if (event.keyModifier) {
        // The event carries the state from before its key; work out what is held after it.
        const Qt::KeyboardModifiers after = event.kind == HotkeyEvent::Kind::press
                                                ? event.modifiers | event.keyModifier
                                                : event.modifiers & ~event.keyModifier;
        if ((after & m_modifiers) != m_modifiers) {
            m_active = false;
            return {Action::stop, true};
        }
    }
    return {Action::none, true};
}

bool PushToTalk::reset() {
    return std::exchange(m_active, false);
}
