#pragma once

#include "Platform/HotkeyEvent.h"

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class Clock;
class QKeyEvent;

// System-wide keyboard shortcuts. A name is grabbed with one chord; pressing it anywhere emits
// activated(name), and while a grab holds the keyboard every key event is reported through
// keyEvent() so push-to-talk can follow the held key. The X11 implementation is GlobalHotkeys; on
// platforms without global grabs (Wayland-native Qt, offscreen) nothing is grabbed and keys are
// only seen inside the application.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // X11 key grabs on an xcb session, otherwise one that grabs nothing. Needs a QGuiApplication;
    // the clock times how long the grabs wait for a changing keymap to settle.
    static std::unique_ptr<HotkeyBackend> create(Clock& clock);

    // Why a name's shortcut does nothing now, as the last attempt to grab it found.
    enum class Trouble {
        none,
        heldElsewhere, // another program holds the chord
        noKey,         // no key of the keyboard, in any of its layouts or where a US one has it, types it
    };

    // Grabs chord for name system-wide, replacing what name held before. False when it cannot be
    // had now: another program holds it (grabFailed is emitted as well), the keyboard has no such
    // key, or this platform has no global shortcuts. A name that failed is tried again whenever the
    // grabs are made anew (keymap change, switch of layout, end of a pause). A key missing from the
    // active layout is grabbed where the first layout that has it has it, else where a US keyboard
    // has it.
    virtual bool grab(const QString& name, QKeyCombination chord) = 0;
    virtual void release(const QString& name) = 0;

    // While at least one pause is held no chord is grabbed, so a shortcut recorder receives the
    // keys itself. Pauses are counted; every pause() needs its resume().
    void pause();
    void resume();
    bool isPaused() const { return m_pauseCount > 0; }

    // What kept name's chord from being had, as the last attempt to grab it found. Cleared when the
    // chord is had after all, or when name is released or grabbed with new keys.
    Trouble trouble(const QString& name) const { return m_troubles.value(name, Trouble::none); }
    bool isHeldElsewhere(const QString& name) const { return trouble(name) == Trouble::heldElsewhere; }

    // The key codes that type chord's key (a key may sit on more than one code).
    virtual QList<quint32> keyCodes(QKeyCombination chord) const = 0;
    // Whether the key is physically down now; none when the platform cannot tell.
    virtual std::optional<bool> isKeyDown(quint32 keyCode) const = 0;
    // A key event delivered to one of this application's windows, described as keyEvent()
    // describes system-wide ones; none for events that are not key presses or releases.
    virtual std::optional<HotkeyEvent> translate(const QKeyEvent& event) const = 0;
    // For a key typed into one of this application's windows while the active layout has no Latin
    // letters: the key its physical key types in the first layout with Latin letters, or on a US
    // keyboard, so that Ctrl+C is where the user's Latin layout has C. None otherwise, and where the
    // layouts are unknown.
    virtual std::optional<Qt::Key> latinKey(const QKeyEvent& event) const;

Q_SIGNALS:
    void activated(const QString& name);
    void keyEvent(const HotkeyEvent& event);
    // name's chord is held by another program; Brimwell goes on without it.
    void grabFailed(const QString& name, QKeyCombination chord);
    // trouble(name) changed; emitted on the next turn of the event loop.
    void availabilityChanged(const QString& name);
    // The keymap changed, so keyCodes() may answer differently; the grabs have been made anew.
    void keyboardChanged();

protected:
    virtual void setGrabsPaused(bool paused) = 0;

    // The description of a Qt key event from Qt's own key and modifiers, for platforms whose
    // native key codes are unknown: the Qt key stands in for the key code.
    static std::optional<HotkeyEvent> fromQtKeyEvent(const QKeyEvent& event);
    // The modifier a modifier key sets while held (none for other keys).
    static Qt::KeyboardModifiers modifierOfKey(int key);
    // For implementations: what the last attempt at name's grab found.
    void setTrouble(const QString& name, Trouble trouble);

private:
    int m_pauseCount = 0;
    QHash<QString, Trouble> m_troubles;
};
