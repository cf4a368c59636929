/*
 * Keeps a fake grab table for tests. grab() records each request in wanted, then tryGrab() decides
 * it from missingKeys and heldElsewhere unless grabs are paused. Pausing empties grabbed but keeps
 * wanted, and resuming tries every wanted chord again. press() emits activated() for matching
 * grabs and keyEvent() for every press; releaseKey() emits keyEvent() only.
 */
#include "FakeHotkeyBackend.h"
// Both counters go up even while paused, and the earlier grab and trouble under this name are
// cleared first.
bool FakeHotkeyBackend::grab(const QString& name, QKeyCombination chord) {
    ++grabCalls;
    ++grabCallsByName[name];
    setTrouble(name, Trouble::none);
    grabbed.remove(name);
    wanted.insert(name, chord);
    // While paused, only wanted records the chord; setGrabsPaused(false) makes the attempt later.
    if (isPaused())
        return false;
    return tryGrab(name, chord);
}

bool FakeHotkeyBackend::tryGrab(const QString& name, QKeyCombination chord) {
    // This check comes first, so a chord that is both missing and held elsewhere reports noKey
    // without grabFailed().
    if (missingKeys.contains(chord.key())) {
        setTrouble(name, Trouble::noKey);
        return false;
    }
    // Only this failure emits grabFailed(), matching a real grab refused by another program.
    if (heldElsewhere.contains(chord)) {
        setTrouble(name, Trouble::heldElsewhere);
        Q_EMIT grabFailed(name, chord);
        return false;
    }
    setTrouble(name, Trouble::none);
    grabbed.insert(name, chord);
    return true;
}

void FakeHotkeyBackend::release(const QString& name) {
    grabbed.remove(name);
    wanted.remove(name);
    setTrouble(name, Trouble::none);
}

// With keyStateKnown false the answer is nullopt, not false.
std::optional<bool> FakeHotkeyBackend::isKeyDown(quint32 keyCode) const {
    if (!keyStateKnown)
        return std::nullopt;
    return keysDown.contains(keyCode);
}

// Resuming ignores each tryGrab result; the outcome shows only in grabbed and in each name's
// trouble.
void FakeHotkeyBackend::setGrabsPaused(bool paused) {
    if (paused) {
        grabbed.clear();
        return;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        tryGrab(it.key(), it.value());
}

void FakeHotkeyBackend::press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool capsLock, bool numLock) {
    // A press of a key already down is a repeat: it still emits keyEvent() with autoRepeat set,
    // but never activated().
    const bool repeat = keysDown.contains(quint32(key));
    keysDown.insert(quint32(key));
    if (!repeat) {
        for (auto it = grabbed.cbegin(); it != grabbed.cend(); ++it) {
            // The chord must match exactly; a grab of Ctrl+K fires for K with Ctrl held, but not
            // for K with Ctrl+Shift.
            if (it.value() == QKeyCombination(modifiers, key))
                Q_EMIT activated(it.key());
        }
    }
    HotkeyEvent event;
    event.kind = HotkeyEvent::Kind::press;
    event.keyCode = quint32(key);
    event.modifiers = modifiers;
    event.capsLock = capsLock;
    event.numLock = numLock;
    event.keyModifier = modifierOfKey(key);
    event.autoRepeat = repeat;
    Q_EMIT keyEvent(event);
}

// The release event leaves capsLock, numLock and autoRepeat at their defaults.
void FakeHotkeyBackend::releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    keysDown.remove(quint32(key));
    HotkeyEvent event;
    event.kind = HotkeyEvent::Kind::release;
    event.keyCode = quint32(key);
    event.modifiers = modifiers;
    event.keyModifier = modifierOfKey(key);
    Q_EMIT keyEvent(event);
}
