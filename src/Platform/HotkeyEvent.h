#pragma once

#include <Qt>
#include <QtGlobal>

// One key going down or up, as the hotkey backend saw it: system-wide through a key grab, or in
// one of this application's windows.
struct HotkeyEvent {
    enum class Kind { press, release };

    Kind kind = Kind::press;
    // The platform's key code (on X11 the hardware key code), the same numbering as
    // HotkeyBackend::keyCodes().
    quint32 keyCode = 0;
    // The modifiers held when the event happened, before this key's own effect: X11 reports the
    // release of Alt with Alt still in the state. Shift, Control, Alt and Meta, and GroupSwitch
    // standing for any other modifier (AltGr, Hyper, ...).
    Qt::KeyboardModifiers modifiers;
    bool capsLock = false;
    bool numLock = false;
    // The modifier this key itself is (Alt for Alt_L), none for an ordinary key or a lock key.
    Qt::KeyboardModifiers keyModifier;
    bool autoRepeat = false;
};
