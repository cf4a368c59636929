#pragma once

#include "App/AppServices.h"
#include "App/EngineModules.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FocusedTextField.h"
#include "Platform/FolderPicker.h"
#include "Platform/LocalKeyMonitor.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Notifier.h"

#include <memory>

// The desktop's own seams, one of each, for the life of the application: the settings file, the
// system clock, the notification center, the window system and global shortcuts of the session
// (X11 or none), the engines loaded on first use and the sound player over them, the folder dialog, the file
// manager, the clipboard, desktop notices, the focused text field, the storage notices and the filter of
// in-app keys.
class SystemPlatform {
public:
    SystemPlatform();
    ~SystemPlatform();

    PlatformSeams seams();
    DesktopNotifier& notifier() { return m_notifier; }
    EngineModules& engines() { return m_engines; }

private:
    EngineModules m_engines; // first: what is made over it goes before it
    Defaults m_defaults;
    SystemClock m_clock;
    NotificationCenter m_center;
    std::unique_ptr<WindowSystem> m_windowSystem;
    std::unique_ptr<HotkeyBackend> m_hotkeyBackend;
    std::unique_ptr<SoundPlayer> m_soundPlayer;
    DialogFolderPicker m_folderPicker;
    DesktopFileManager m_fileManager;
    std::unique_ptr<Pasteboard> m_pasteboard;
    DesktopNotifier m_notifier;
    ApplicationFocusedTextField m_focusedField;
    LocalKeyMonitor m_keys;
};
