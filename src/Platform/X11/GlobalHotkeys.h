#pragma once

#include "Platform/HotkeyBackend.h"
#include "Platform/X11/KeyboardLayout.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

#include <memory>

class Clock;
class Timer;
struct xcb_connection_t;
struct _XCBKeySymbols;

// Global shortcuts on X11: passive key grabs on the root window over Qt's own xcb connection. Each
// chord is grabbed four times (alone, with Caps Lock, with NumLock, with both) so the locks do not
// hide it; NumLock's modifier bit is read from the modifier mapping. Every grab is checked: a chord
// that another program already holds is rolled back and reported, and Brimwell carries on without
// it. A chord's key is found in the active layout group, else in the first group that has it, else
// where a US keyboard has it (KeyboardLayout), so layouts without Latin letters keep the shortcuts.
// The grabs are made anew when another group is switched to, and once a run of keymap changes has
// stopped (an auto-type tool remaps a spare key for each character it types: a grab per character
// would hold up the typing it serves); they are lifted while a shortcut recorder records.
// XKB detectable auto-repeat makes a held key one press and one release.
class GlobalHotkeys final : public HotkeyBackend, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // True when the application runs on the xcb platform with a live connection.
    static bool isAvailable();

    // How long the keymap must stay unchanged before the grabs follow it.
    static constexpr int keymapQuietMs = 250;

    explicit GlobalHotkeys(Clock& clock, QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    bool grab(const QString& name, QKeyCombination chord) override;
    void release(const QString& name) override;
    QList<quint32> keyCodes(QKeyCombination chord) const override;
    std::optional<bool> isKeyDown(quint32 keyCode) const override;
    std::optional<HotkeyEvent> translate(const QKeyEvent& event) const override;
    std::optional<Qt::Key> latinKey(const QKeyEvent& event) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    void setGrabsPaused(bool paused) override;

private:
    struct Grab {
        quint32 root = 0;
        quint8 keyCode = 0;
        quint16 modifiers = 0;
        bool operator==(const Grab&) const = default;
    };
    struct Registration {
        QKeyCombination chord;
        QList<Grab> grabs; // what is held now
        bool reported = false;
    };

    void loadKeyboard();
    void loadLayout();
    void followGroupChanges();
    std::optional<quint16> modifierMask(Qt::KeyboardModifiers modifiers) const;
    bool grabRegistration(const QString& name, Registration& registration);
    void ungrabRegistration(const QString& name, Registration& registration);
    bool heldByAnother(const QString& name, const Grab& grab) const;
    void keymapChanged();
    void scheduleRegrab();
    void regrabAll();
    void enableDetectableAutoRepeat();
    HotkeyEvent describe(bool press, quint8 keyCode, quint16 state, bool autoRepeat) const;
    void handleKey(bool press, quint8 keyCode, quint16 state, quint32 time);

    xcb_connection_t* m_connection = nullptr;
    _XCBKeySymbols* m_symbols = nullptr; // the core keymap, for the modifier keys
    KeyboardLayout m_layout;
    int m_group = 0; // the active layout group
    QList<quint32> m_roots;
    quint8 m_xkbFirstEvent = 0;

    quint16 m_altMask = 0;
    quint16 m_metaMask = 0;
    quint16 m_numLockMask = 0;
    QHash<quint8, Qt::KeyboardModifiers> m_modifierKeys;

    QHash<QString, Registration> m_registrations;
    QHash<quint8, quint32> m_lastPressTime; // keys seen down through a grab
    bool m_regrabScheduled = false;
    std::unique_ptr<Timer> m_keymapQuiet; // runs from the last keymap change
};
