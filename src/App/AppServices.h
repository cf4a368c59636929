#pragma once

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/OverlayContext.h"
#include "Features/Todo/TodoStore.h"
#include "Services/Audio/Sound.h"
#include "Services/Hotkey/HotkeyManager.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Services/Menu/StatusBarController.h"
#include "Services/Overlay/OverlayPresenter.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Glass/OverlayAppearance.h"

class FileManager;
class FolderPicker;
class HotkeyBackend;
class SoundPlayer;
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
    explicit AppServices(const PlatformSeams& platform);
    ~AppServices();

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // What every fresh overlay root view is given.
    OverlayContext overlayContext();

    const PlatformSeams platform;
    NoteStore notes;
    DraftController draft;
    TodoStore todos;
    ShortcutStore shortcuts;
    Sound sound;
    OverlayAppearance appearance;
    OverlayWindowController window;
    OverlayPresenter presenter;
    HotkeyManager hotkeys;
    StatusBarController statusBar;
};
