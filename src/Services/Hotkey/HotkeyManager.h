#pragma once

#include "Platform/LocalKeyMonitor.h"
#include "Services/Hotkey/PushToTalk.h"

#include <QKeyCombination>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class Clock;
class HotkeyBackend;
class NotificationCenter;
class ShortcutStore;
class Timer;

// The five global shortcuts. Four act on key-down: newNote toggles the overlay on the notes page,
// clipboardHistory, todo and screenshots open their page (or, while the overlay is shown, post the
// page's notification so the overlay decides). voiceNote is push-to-talk: holding it opens the voice
// page or posts voiceRecordingStart, letting go posts voiceRecordingStop. Every action runs on the
// next turn of the event loop, never inside the key callback, and first closes the welcome window.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    // The overlay pages a shortcut opens.
    enum class Page { notes, clipboardHistory, todo, voice, screenshots };

    // What the manager needs of the application shell. A hook left unset does nothing (an unset
    // isOverlayVisible reads as hidden).
    struct Shell {
        std::function<bool()> isOverlayVisible;
        // Shows a fresh overlay on the page, with notes as its previous page and the explorer closed.
        std::function<void(Page)> showOverlay;
        std::function<void()> hideOverlay;
        std::function<void()> dismissWelcomeIfNeeded;
    };

    struct Dependencies {
        ShortcutStore& store;
        HotkeyBackend& backend;
        NotificationCenter& center;
        Clock& clock;
        LocalKeyMonitor& keys; // where the voice key is seen while one of our windows has the keyboard
    };

    explicit HotkeyManager(const Dependencies& dependencies, QObject* parent = nullptr);
    ~HotkeyManager() override;

    void setShell(Shell shell);

    // Once at launch: stores the fallback of every name that has no shortcut, registers the four
    // key-down shortcuts (which then follow every change of their stored keys) and sets up
    // push-to-talk.
    void configure();
    // Rebuilds push-to-talk from the voice shortcut stored now. Called by configure() and whenever
    // the voice shortcut was recorded or restored.
    void setupVoiceHotkey();

    bool isVoiceRecording() const { return m_pushToTalk.isActive(); }
    // Whether name's keys are held by another program, so the shortcut does nothing for now.
    bool isHeldElsewhere(const QString& name) const;
    // Whether no key of the keyboard types name's key, in any of its layouts or where a US
    // keyboard has it, so the shortcut does nothing until the keyboard changes.
    bool hasNoKey(const QString& name) const;

    // How often a held push-to-talk key is checked to be still physically down.
    static constexpr int stuckPressCheckMs = 250;

Q_SIGNALS:
    // A shortcut's keys are held by another program, so it does nothing until other keys are
    // recorded for it.
    void shortcutUnavailable(const QString& name, QKeyCombination shortcut);
    // isHeldElsewhere(name) or hasNoKey(name) changed.
    void availabilityChanged(const QString& name);
    // The voice shortcut went down, before the voice page is asked for.
    void voiceKeyPressed();

private:
    void registerKeyDown(const QString& name);
    void onActivated(const QString& name);
    void later(std::function<void()> action);

    void toggleOverlay();
    void openPage(Page page, const char* notification);
    void startVoiceRecording();

    // A key typed into one of our windows while push-to-talk is set up.
    bool handleLocalVoiceKey(LocalKeyMonitor::Stage stage, QKeyEvent& event);
    bool handleVoiceEvent(const HotkeyEvent& event);
    void removeVoiceMonitors();
    void endStuckPress(const char* why);
    void checkStuckPress();

    void dismissWelcome();
    bool isOverlayVisible() const;
    void post(const char* name);

    ShortcutStore* m_store;
    HotkeyBackend* m_backend;
    NotificationCenter* m_center;
    Clock* m_clock;
    LocalKeyMonitor* m_keys;
    Shell m_shell;

    QStringList m_keyDownNames;
    PushToTalk m_pushToTalk;
    QKeyCombination m_voiceChord;
    QMetaObject::Connection m_voiceKeyMonitor;         // key events seen system-wide
    LocalKeyMonitor::Registration m_voiceLocalMonitor; // key events sent to this application
    std::unique_ptr<Timer> m_stuckPressCheck;
};
