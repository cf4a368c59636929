#pragma once

#include "Platform/HotkeyBackend.h"

#include <QHash>
#include <QSet>

// Global shortcuts without a display: grabs are remembered, chords listed in heldElsewhere fail as
// if another program held them, keys listed in missingKeys as if no key of the keyboard typed
// them, and tests press keys with press()/release(). Key codes are Qt keys.
class FakeHotkeyBackend final : public HotkeyBackend {
    Q_OBJECT
public:
    using HotkeyBackend::HotkeyBackend;

    bool grab(const QString& name, QKeyCombination chord) override;
    void release(const QString& name) override;
    QList<quint32> keyCodes(QKeyCombination chord) const override { return {quint32(chord.key())}; }
    std::optional<bool> isKeyDown(quint32 keyCode) const override;
    std::optional<HotkeyEvent> translate(const QKeyEvent& event) const override {
        return fromQtKeyEvent(event);
    }

    // Emits the system-wide events of a key going down or up with the modifiers held before it,
    // and activated() for a grabbed chord, as a real grab would.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool capsLock = false,
               bool numLock = false);
    void releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void emitKeyboardChanged() { Q_EMIT keyboardChanged(); }

    QHash<QString, QKeyCombination> grabbed; // active grabs by name
    QHash<QString, QKeyCombination> wanted;  // every registration, paused or not
    QSet<QKeyCombination> heldElsewhere;
    QSet<int> missingKeys; // Qt keys
    QSet<quint32> keysDown;
    bool keyStateKnown = true;
    int grabCalls = 0;
    QHash<QString, int> grabCallsByName;

protected:
    void setGrabsPaused(bool paused) override;

private:
    bool tryGrab(const QString& name, QKeyCombination chord);
};
