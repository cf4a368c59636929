#pragma once

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/OverlayContext.h"
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/PasteboardWatch.h"
#include "Services/Audio/Sound.h"
#include "Services/Auth/SupabaseManager.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Services/Hotkey/HotkeyManager.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Services/Menu/StatusBarController.h"
#include "Services/Overlay/OverlayPresenter.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Services/Text/OCRHandler.h"
#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/ColorScheme.h"

class AuthService;
class FileManager;
class FocusedTextField;
class FolderPicker;
class HotkeyBackend;
class LocalKeyMonitor;
class Notifier;
class Pasteboard;
class SoundPlayer;
class StorageNotices;
class VoiceManager;
class WindowSystem;

// The seams to the desktop that everything else is built over: the real ones in the application
// (SystemPlatform), fakes in tests.
struct PlatformSeams {
    Defaults& defaults;
    Clock& clock;
    NotificationCenter& center;
    WindowSystem& windowSystem;
    HotkeyBackend& hotkeyBackend;
    SoundPlayer& soundPlayer;
    FolderPicker& folderPicker;
    FileManager& fileManager;
    Pasteboard& pasteboard;
    Notifier& notifier; // desktop notices
    FocusedTextField& focusedField;
    StorageNotices& storageNotices;
    LocalKeyMonitor& keys; // the one filter of the keys typed into Brimwell's windows
};

// Every long-lived object of the application, each built once, in start-up order, over the
// platform's seams, and handed by reference to those that use it. The composition root builds it
// only once this process holds the instance lock: the note store reads the notes file as it is
// built. Tests build one over fakes, or just the objects they need.
//
// A new service is one more member here, declared after what it uses and before what uses it; a
// page that needs it gets it through OverlayContext.
class AppServices {
public:
    // voice: the dictation, made by the application over the microphone; null: none (the voice
    // page shows its placeholder). makeTextRecognizer: the text-recognition engine, made at the first
    // picture; empty: none (recognition reports itself unavailable).
    explicit AppServices(const PlatformSeams& platform, VoiceManager* voice = nullptr,
                         RecognitionWorker::RecognizerFactory makeTextRecognizer = {});
    ~AppServices();

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // What every fresh overlay root view is given.
    OverlayContext overlayContext();

    // The quit's last resort, on the watcher's thread while the interface thread is held up: the
    // draft, then every change of the user's that a writer was handed (notes, recycle bin, to-dos,
    // clipboard history) is written before the process ends, however long the disk takes.
    void storeEverythingFromAnyThread();

    // The sign-in state: made when the first settings page is built, kept from then on.
    AuthService& signInState();
    AuthService* signInStateIfMade() const { return m_signInState.get(); }

    const PlatformSeams platform;
    NoteStore notes;
    DraftController draft;
    TodoStore todos;
    ShortcutStore shortcuts;
    Sound sound;
    // Dark or light: read again from the desktop for every showing of the overlay.
    ColorScheme scheme;
    OverlayAppearance appearance;
    OverlayWindowController window;
    OverlayPresenter presenter;
    HotkeyManager hotkeys;
    StatusBarController statusBar;
    // Stands the global grabs aside while a shortcut recorder takes keys.
    HotkeyPause hotkeyPause;
    // Wakes the clipboard history and the screenshot capture together after a change of the
    // pasteboard; nothing while it is at rest.
    PasteboardWatch pasteboardWatch;
    // Capture runs from launch for the life of the process; the text on the clipboard when it is
    // built is the baseline that is never captured.
    ClipboardManager clipboard;
    // Likewise while screenshot history is on: the pasteboard and the folders screenshot tools
    // save to.
    ScreenshotManager screenshots;
    // The engine itself waits for the first picture.
    OCRHandler textRecognition;
    VoiceManager* const voice;

private:
    const ShortcutsOverlayView::Services m_shortcutsPage;
    SupabaseManager m_backend; // no backend client is ever configured
    std::unique_ptr<AuthService> m_signInState;
};
