/*
 * Owns one of each desktop seam and lends them out by reference through seams(); those references
 * are valid only while this object lives.
 */
#include "App/SystemPlatform.h"

#include "Platform/AppPaths.h"
#include "Platform/HotkeyBackend.h"
#include "Platform/Pasteboard.h"
#include "Platform/SoundPlayer.h"
#include "Platform/StorageNotices.h"
#include "Platform/WindowSystem.h"

// Members start in declaration order, so the engines, clock and window system exist before what is
// built over them.
SystemPlatform::SystemPlatform()
    : m_defaults(AppPaths::settingsFilePath()), m_windowSystem(WindowSystem::create()),
      m_hotkeyBackend(HotkeyBackend::create(m_clock)), m_soundPlayer(m_engines.soundPlayer()),
      m_folderPicker(*m_windowSystem), m_pasteboard(std::make_unique<QtPasteboard>()) {
    // m_keys is destroyed before the backend whose pointer it captures.
    m_keys.setLatinKeyReader(
        [backend = m_hotkeyBackend.get()](const QKeyEvent& event) { return backend->latinKey(event); });
}

SystemPlatform::~SystemPlatform() = default;

PlatformSeams SystemPlatform::seams() {
    return {m_defaults,      m_clock,          m_center,
            *m_windowSystem, *m_hotkeyBackend, *m_soundPlayer,
            m_folderPicker,  m_fileManager,    *m_pasteboard,
            m_notifier,      m_focusedField,   StorageNotices::shared(),
            m_keys};
}
