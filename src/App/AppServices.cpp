#include "App/AppServices.h"

#include "Features/Overlay/OverlayView.h"
#include "Platform/Defaults.h"
#include "Platform/HotkeyBackend.h"
#include "Platform/SettingsKeys.h"
#include "Platform/SoundPlayer.h"
#include "Platform/StorageNotices.h"
#include "Services/Auth/AuthService.h"
#include "Services/Screenshot/ScreenshotFolders.h"
#include "Services/Voice/VoiceManager.h"

AppServices::AppServices(const PlatformSeams& seams, VoiceManager* voiceManager,
                         RecognitionWorker::RecognizerFactory makeTextRecognizer)
    : platform(seams),
      notes({seams.defaults, seams.center, seams.clock, seams.folderPicker, seams.fileManager}),
      draft({notes, seams.defaults, seams.clock}), todos({seams.clock, {}}), shortcuts(seams.defaults),
      sound(seams.defaults, seams.soundPlayer), scheme(seams.defaults), appearance(seams.defaults, scheme),
      window(
          {seams.defaults, seams.clock, seams.windowSystem, appearance, [this] { draft.storeDraftNow(); }}),
      presenter(window, draft,
                [this](const OverlayRequest& request) -> std::unique_ptr<QWidget> {
                    const OverlayStart start{request.mode, request.previousMode, request.showExplorer};
                    // One colour scheme for the whole showing, whatever the desktop does meanwhile.
                    scheme.resolve();
                    return std::make_unique<OverlayView>(start, overlayContext());
                }),
      hotkeys({shortcuts, seams.hotkeyBackend, seams.center, seams.clock, seams.keys}),
      statusBar(notes, seams.center, presenter, seams.windowSystem),
      pasteboardWatch(seams.pasteboard, seams.clock),
      clipboard(pasteboardWatch, seams.defaults, seams.clock, ClipboardManager::defaultFilePath()),
      screenshots({seams.defaults, seams.clock, pasteboardWatch, seams.folderPicker,
                   ScreenshotFolders::standardFolders(), [this] { window.removeOutsideClickMonitor(); },
                   [this] { window.installOutsideClickMonitor(); }}),
      textRecognition({notes, seams.pasteboard, seams.focusedField, seams.notifier, seams.clock,
                       [this] { return presenter.isOverlayVisible(); }, std::move(makeTextRecognizer)}),
      voice(voiceManager), m_shortcutsPage{shortcuts, hotkeys, hotkeyPause} {
    HotkeyBackend& backend = seams.hotkeyBackend;
    QObject::connect(&hotkeyPause, &HotkeyPause::pausedChanged, &backend,
                     [&backend](bool paused) { paused ? backend.pause() : backend.resume(); });
    // A save can play a sound as soon as the panel is up: the audio stack is loaded off the interface
    // thread from the first showing on, so that sound is neither late nor lost.
    QObject::connect(&window, &OverlayWindowController::overlayVisibleChanged, &window,
                     [&player = seams.soundPlayer](bool visible) {
                         if (visible)
                             player.prepare();
                     });
    // The memory the first save freed of the list read at start goes back to the system once the
    // panel is hidden, not while someone types in it.
    QObject::connect(&window, &OverlayWindowController::overlayVisibleChanged, &notes, [this](bool visible) {
        if (!visible)
            notes.releaseFreedMemory();
    });
    // The notes page made ahead for the next showing follows the draft as it changes (and the
    // panel's frame is not its own); any other setting it read as it was made.
    QObject::connect(&seams.defaults, &Defaults::changed, &presenter, [this](const QString& key) {
        static const QStringList followed{SettingsKey::currentDraft, SettingsKey::currentDraftUncommitted,
                                          SettingsKey::editingNoteId, SettingsKey::overlayFrame};
        if (!followed.contains(key))
            presenter.dropPrepared();
    });
    // The recogniser's first set-up starts with the press, beside the page and the microphone.
    if (voice)
        QObject::connect(&hotkeys, &HotkeyManager::voiceKeyPressed, voice, &VoiceManager::prepare);
}

AppServices::~AppServices() = default;

OverlayContext AppServices::overlayContext() {
    OverlayContext context{
        platform.defaults, platform.clock, platform.center, notes, draft, todos, sound, window, scheme,
        appearance,        platform.keys};
    context.storageNotices = &platform.storageNotices;
    context.clipboard = &clipboard;
    context.pasteboard = &platform.pasteboard;
    context.screenshots = &screenshots;
    context.textRecognition = &textRecognition;
    context.shortcuts = &m_shortcutsPage;
    context.voice = voice;
    context.signInState = [this]() -> AuthService& { return signInState(); };
    return context;
}

void AppServices::storeEverythingFromAnyThread() {
    draft.storeDraftFromAnyThread();
    notes.finishWritingAtExit();
    todos.finishWritingAtExit();
    clipboard.finishSavingAtExit();
}

AuthService& AppServices::signInState() {
    if (!m_signInState)
        m_signInState = std::make_unique<AuthService>(m_backend, platform.center, platform.clock);
    return *m_signInState;
}
