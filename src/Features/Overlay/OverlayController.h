#pragma once

#include "Features/Notes/Note.h"
#include "Features/Overlay/Chrome/ToastModel.h"
#include "Features/Overlay/OverlayKeyRouter.h"
#include "Features/Overlay/OverlayMode.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

class Clock;
class Defaults;
class DraftController;
class NoteListKeyTarget;
class NotificationCenter;
class OverlayPanel;
class Timer;
class VoiceHandOff;
class VoiceManager;

Q_DECLARE_METATYPE(OverlayMode)

// How an opener starts a freshly built overlay. previousMode is always notes for the app's
// openers; it is here so that a start state is complete.
struct OverlayStart {
    OverlayMode mode = OverlayMode::notes;
    OverlayMode previousMode = OverlayMode::notes;
    bool showExplorer = false;
};

// The state of one showing of the overlay: the page shown and the page to go back to, whether the
// notes explorer replaces the editor, the fade, the toasts, and what keys and the application's
// notifications do to them. A new one is made for every show, so nothing carries over from one
// showing to the next; the draft itself lives in the process-wide DraftController.
class OverlayController : public QObject {
    Q_OBJECT
    Q_PROPERTY(OverlayMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(OverlayMode previousMode READ previousMode NOTIFY previousModeChanged)
    Q_PROPERTY(bool showExplorer READ showExplorer NOTIFY showExplorerChanged)
    Q_PROPERTY(QUuid explorerReloadId READ explorerReloadId NOTIFY explorerReloadIdChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    static constexpr int dismissDelayMs = 130;

    struct Dependencies {
        DraftController& draft;
        OverlayPanel& panel;
        NotificationCenter& center;
        Defaults& defaults;
        Clock& clock;
        VoiceManager* voice = nullptr; // null: push-to-talk only shows the voice page
    };

    OverlayController(const OverlayStart& start, const Dependencies& dependencies, QObject* parent = nullptr);
    ~OverlayController() override;

    OverlayMode mode() const { return m_mode; }
    OverlayMode previousMode() const { return m_previousMode; }
    bool showExplorer() const { return m_showExplorer; }
    QUuid explorerReloadId() const { return m_explorerReloadId; }
    bool isVisible() const { return m_visible; }
    bool isDismissPending() const;

    DraftController& draft() const { return m_draft; }
    VoiceManager* voice() const { return m_voice; }
    ToastModel& toasts() { return m_toasts; }

    // The note lists on the notes page; either may be absent.
    void setRecentNotes(NoteListKeyTarget* list) { m_recentNotes = list; }
    void setExplorer(NoteListKeyTarget* list) { m_explorer = list; }
    NoteListKeyTarget* activeList() const;
    // Who takes the paste keys: Ctrl+V on the notes page (pictures true: a picture or text), any
    // other paste key on any page (text). Without one the key goes to the widget with the keyboard
    // as usual.
    void setPasteHandler(std::function<void(bool pictures)> handler) { m_paste = std::move(handler); }

    // The content came on screen.
    void appear();

    void switchTo(OverlayMode target);
    void switchBack();
    void switchToNotes();
    // Fades out; 0.13 s later stores the draft and hides the panel, unless it was shown again
    // meanwhile.
    void dismissAnimated();

    // Toolbar and key actions of the notes page.
    void toggleExplorer();           // the toolbar's open-notes button
    void openExplorer();             // the toolbar's search button
    void startNewNote();             // the toolbar's New Note
    void openNote(const Note& note); // a pick in the recent list or the explorer
    bool save();
    void showCopiedByButton();
    void displayDeletedToast();
    void displayPinnedToast();

    // What keys and the application's notifications do.
    OverlayKeyState keyState() const;
    // Carries out a routed key; false for the actions the caller performs itself (none, undo, redo).
    bool perform(OverlayKeyAction action);

Q_SIGNALS:
    void modeChanged(OverlayMode mode);
    void previousModeChanged(OverlayMode mode);
    void showExplorerChanged(bool shown);
    void explorerReloadIdChanged(const QUuid& id);
    void visibleChanged(bool visible);

private:
    void observeNotifications();
    void recentDownCommand();
    void openExplorerCommand();
    void newNoteCommand();
    void toggleToolbarLock();
    void setMode(OverlayMode mode);
    void setPreviousMode(OverlayMode mode);
    void setShowExplorer(bool shown);
    void renewExplorer();
    void togglePage(OverlayMode page);
    void handleVoiceRecordingStart();
    void handleVoiceRecordingStop();
    void requestFocusSoon(bool enableInteraction);
    // The panel takes the keyboard, on the next turn, for a page that has no field of its own but
    // whose keys (Escape) are the overlay's: also when its shortcut came while another window had
    // the keyboard.
    void enableInteractionSoon();
    void finishDismiss();

    DraftController& m_draft;
    OverlayPanel& m_panel;
    NotificationCenter& m_center;
    Defaults& m_defaults;
    ToastModel m_toasts;
    std::unique_ptr<Timer> m_dismissTimer;
    int m_dismissShowCount = 0;

    OverlayMode m_mode;
    OverlayMode m_previousMode;
    bool m_showExplorer;
    QUuid m_explorerReloadId = QUuid::createUuid();
    bool m_visible = false;

    NoteListKeyTarget* m_recentNotes = nullptr;
    NoteListKeyTarget* m_explorer = nullptr;
    std::function<void(bool pictures)> m_paste;
    VoiceManager* m_voice = nullptr;
    VoiceHandOff* m_voiceHandOff = nullptr;
};
