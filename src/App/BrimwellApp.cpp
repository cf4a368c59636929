#include "App/BrimwellApp.h"

#include "App/DictationServices.h"
#include "App/SystemPlatform.h"
#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Platform/EmojiFont.h"
#include "Platform/LocalKeyMonitor.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Notifier.h"
#include "Platform/Pasteboard.h"
#include "Platform/TerminationSignals.h"
#include "Services/Text/OCRHandler.h"
#include "Views/Editor/CaretBlink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextEdit>

namespace {

// How long the exit may take once everything is on disk, when a quit was asked for.
constexpr int teardownMs = 150;

// The widget records key chords itself (a shortcut recorder while it records), or a menu is open.
// A recorder at rest is a control like any other.
bool keysBelongToReceiver(QWidget* receiver) {
    if (QApplication::activePopupWidget() || qobject_cast<QMenu*>(receiver))
        return true;
    for (QWidget* widget = receiver; widget; widget = widget->parentWidget()) {
        if (auto* recorder = qobject_cast<ShortcutRecorder*>(widget))
            return recorder->isRecording();
        if (qobject_cast<QKeySequenceEdit*>(widget))
            return true;
    }
    return false;
}

template <typename Member> bool sendToTextView(QWidget* focus, Member member) {
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        (text->*member.text)();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        (plain->*member.plain)();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        (line->*member.line)();
        return true;
    }
    return false;
}

struct EditAction {
    void (QTextEdit::*text)();
    void (QPlainTextEdit::*plain)();
    void (QLineEdit::*line)();
};

} // namespace

BrimwellApp::BrimwellApp(QObject* parent) : QObject(parent), m_system(std::make_unique<SystemPlatform>()) {
    m_platform.emplace(m_system->seams());
    m_services = [this]() -> AppServices& {
        if (!m_ownServices)
            m_ownServices =
                std::make_unique<AppServices>(*m_platform, m_dictation ? &m_dictation->voice() : nullptr,
                                              m_system->engines().textRecognizer());
        return *m_ownServices;
    };
    m_delegate = std::make_unique<AppDelegate>(AppDelegateDependencies{m_platform->defaults,
                                                                       m_platform->clock,
                                                                       m_platform->windowSystem,
                                                                       m_platform->keys,
                                                                       m_services,
                                                                       {},
                                                                       {}});
}

BrimwellApp::BrimwellApp(const PlatformSeams& platform, ServicesProvider services,
                         const AppDelegateDependencies* delegateDefaults, QObject* parent)
    : QObject(parent), m_platform(platform), m_services(std::move(services)) {
    AppDelegateDependencies dependencies{
        platform.defaults, platform.clock, platform.windowSystem, platform.keys, m_services, {}, {}};
    if (delegateDefaults) {
        dependencies.lockPath = delegateDefaults->lockPath;
        dependencies.configureGlobalShortcuts = delegateDefaults->configureGlobalShortcuts;
        dependencies.handOverTimeoutMs = delegateDefaults->handOverTimeoutMs;
    }
    m_delegate = std::make_unique<AppDelegate>(dependencies);
}

BrimwellApp::~BrimwellApp() = default;

int BrimwellApp::run(const QStringList& arguments, const QProcessEnvironment& environment) {
    // Building these loads nothing: the speech and audio modules come in at the first dictation.
    if (m_system && !m_dictation)
        m_dictation =
            std::make_unique<DictationServices>(m_system->engines(), environment, m_platform->clock);
    // From the start: a signal during the launch (a large draft being read) ends it within the
    // same bound, and once it is running, in order.
    TerminationSignals signals;
    connect(&signals, &TerminationSignals::received, qApp, &BrimwellApp::quit);
    switch (m_delegate->applicationDidFinishLaunching(arguments, environment)) {
    case AppDelegate::LaunchResult::handedOver:
        return 0;
    case AppDelegate::LaunchResult::failed:
        return 1;
    case AppDelegate::LaunchResult::running:
        break;
    }
    m_becameTheInstance = true;
    if (m_system) {
        // The launch has only queued its first window; fontconfig's part was done on a thread
        // meanwhile.
        EmojiFont::applyToApplication();
        m_system->notifier().setFallbackTrayIcon(services().statusBar.trayIcon());
    }
    installKeyRouter();
    CaretBlink caretBlink;

    // Should the quit be held up (the interface thread busy when the signal comes, a notes file
    // still being read, a worker that the exit waits for), the draft and every change the writers
    // were handed are stored from the watcher's thread, and the process ends then: a write of the
    // user's is never cut short, only the work that can be done again.
    signals.setLastResort([&app = services()] { app.storeEverythingFromAnyThread(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        AppServices& app = services();
        app.draft.storeDraftNow();
        // Written now, not by its writer's destructor: the rest of the exit may be cut short.
        app.clipboard.waitUntilSaved();
    });
    const int exitCode = QApplication::exec();
    // Only now, with the last commit on disk: a launch that took the lock earlier would read a
    // notes file missing it, and its next write would drop that note.
    m_delegate->applicationWillTerminate();
    // Everything is on disk: what remains of the exit is given a moment, and a worker that would
    // hold it longer (a picture being read, a copy, a file being read) is not waited for.
    signals.disarmLastResort();
    signals.endWithin(teardownMs);
    return exitCode;
}

void BrimwellApp::quit() {
    TerminationSignals::quitting();
    // exit(), not quit(): quit() first asks every window to close, and a window may refuse (the
    // welcome window turns a close into its Okay). Nothing may keep Brimwell from quitting; the
    // pending commit is flushed on aboutToQuit all the same.
    QCoreApplication::exit(0);
}

void BrimwellApp::installKeyRouter() {
    m_keyRouter =
        m_platform->keys.add(LocalKeyMonitor::Order::commands,
                             [this](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent* event) {
                                 if (!LocalKeyMonitor::isWidget(receiver))
                                     return false;
                                 switch (stage) {
                                 case LocalKeyMonitor::Stage::claim:
                                     return !keysBelongToReceiver(QApplication::focusWidget()) &&
                                            commandForKey(event->keyCombination()).has_value();
                                 case LocalKeyMonitor::Stage::press:
                                     return routeKey(static_cast<QWidget*>(receiver), event);
                                 case LocalKeyMonitor::Stage::release:
                                     return false;
                                 }
                                 return false;
                             });
}

bool BrimwellApp::routeKey(QWidget* receiver, QKeyEvent* event) {
    if (keysBelongToReceiver(receiver))
        return false;
    const std::optional<Command> command = commandForKey(event->keyCombination());
    if (!command)
        return false;
    perform(*command, receiver);
    return true;
}

void BrimwellApp::perform(Command command, QWidget* receiver) {
    OverlayPresenter& presenter = services().presenter;
    NotificationCenter& center = m_platform->center;
    const bool shown = presenter.isOverlayVisible();
    switch (command) {
    case Command::quit:
        quit();
        return;
    case Command::undo:
        sendToTextView(receiver ? receiver : QApplication::focusWidget(),
                       EditAction{&QTextEdit::undo, &QPlainTextEdit::undo, &QLineEdit::undo});
        return;
    case Command::redo:
        sendToTextView(receiver ? receiver : QApplication::focusWidget(),
                       EditAction{&QTextEdit::redo, &QPlainTextEdit::redo, &QLineEdit::redo});
        return;
    case Command::settings:
        if (shown)
            center.post(NotificationName::overlayOpenSettings);
        else
            presenter.show({OverlayMode::settings, OverlayMode::notes, false});
        return;
    case Command::newNote:
        if (shown) {
            center.post(NotificationName::overlayNewNote);
            presenter.requestFocus();
        } else {
            presenter.showNewNote();
        }
        return;
    case Command::openExplorer:
        if (shown) {
            center.post(NotificationName::overlayOpenExplorer);
            presenter.requestFocus();
        } else {
            presenter.show({OverlayMode::notes, OverlayMode::notes, true});
        }
        return;
    case Command::recentDown:
        center.post(NotificationName::overlayNavigateDown);
        return;
    case Command::lockToolbar:
        center.post(NotificationName::overlayToggleToolbarLock);
        return;
    case Command::showKeyboardShortcuts:
        if (shown) {
            center.post(NotificationName::overlayShowShortcuts);
            presenter.requestFocus();
        } else {
            presenter.show({OverlayMode::shortcuts, OverlayMode::notes, false});
        }
        return;
    case Command::pastePicture:
        services().textRecognition.pastePictureFromKey();
        return;
    }
}
