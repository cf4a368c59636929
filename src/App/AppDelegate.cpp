/*
 * Runs the application's launch and its answers to the desktop. applicationDidFinishLaunching
 * takes the instance lock or hands the arguments to the running instance. Once the lock is held it
 * starts the relay, builds the services, and then starts either the welcome timer or the overlay
 * timer. It also queues the shortcuts, tray and URL work. Arguments from second launches are held
 * in m_earlyArguments until m_servicesReady is set, then replayed through handleArguments. The
 * welcome window, once dismissed, opens the overlay on a new note. Screen changes re-centre it
 * while it is shown.
 */
#include "App/AppDelegate.h"

#include "App/AppServices.h"
#include "App/InstanceRelay.h"
#include "App/LaunchTimeline.h"
#include "App/WelcomeWindow.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/LocalKeyMonitor.h"
#include "Platform/SettingsKeys.h"
#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcApp, "com.brimwell.app.App")

namespace {
const QString urlScheme = QStringLiteral("brimwell");

OverlayMode overlayModeFor(HotkeyManager::Page page) {
    switch (page) {
    case HotkeyManager::Page::notes:
        return OverlayMode::notes;
    case HotkeyManager::Page::clipboardHistory:
        return OverlayMode::clipboardHistory;
    case HotkeyManager::Page::todo:
        return OverlayMode::todo;
    case HotkeyManager::Page::voice:
        return OverlayMode::voice;
    case HotkeyManager::Page::screenshots:
        return OverlayMode::screenshots;
    }
    // Reached only for a value outside the listed enumerators; such a page falls back to notes.
    return OverlayMode::notes;
}
} // namespace

// An empty lockPath selects the default lock. Both timers are made here but only started by the
// launch: the welcome timer calls showWelcome and the overlay timer calls openOverlayNewNote.
AppDelegate::AppDelegate(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_defaults(dependencies.defaults), m_windowSystem(dependencies.windowSystem),
      m_keys(dependencies.keys), m_services(dependencies.services),
      m_instanceGuard(dependencies.lockPath.isEmpty() ? InstanceGuard::defaultLockPath()
                                                      : dependencies.lockPath),
      m_configureGlobalShortcuts(dependencies.configureGlobalShortcuts),
      m_handOverTimeoutMs(dependencies.handOverTimeoutMs) {
    Clock& clock = dependencies.clock;
    m_welcomeTimer = clock.createTimer();
    connect(m_welcomeTimer.get(), &Timer::timeout, this, &AppDelegate::showWelcome);
    m_overlayTimer = clock.createTimer();
    connect(m_overlayTimer.get(), &Timer::timeout, this, &AppDelegate::openOverlayNewNote);
}

AppDelegate::~AppDelegate() {
    // The m_terminated flag makes this a no-op when run already released the lock. The QPointer is
    // null once dismissWelcomeIfNeeded has handed the window to deleteLater.
    applicationWillTerminate();
    if (m_welcomeWindow)
        delete m_welcomeWindow.data();
}

AppDelegate::LaunchResult AppDelegate::applicationDidFinishLaunching(const QStringList& arguments,
                                                                     const QProcessEnvironment& environment) {
    // No main window: closing the last window must not end the process.
    QApplication::setQuitOnLastWindowClosed(false);
    m_defaults.registerDefaults(SettingsKey::registeredDefaults());

    const QString serverName = InstanceRelay::serverNameFor(m_instanceGuard.lockPath());
    const InstanceGuard::Outcome outcome = m_instanceGuard.acquire();
    // Any outcome other than acquired ends here, whether the lock is held by a live instance or
    // could not be taken at all.
    if (outcome != InstanceGuard::Outcome::acquired) {
        // Whatever kept the lock from us, an instance that answers gets the arguments.
        if (InstanceRelay::send(serverName, arguments, m_handOverTimeoutMs)) {
            qCInfo(lcApp) << "Brimwell is already running; handed over to it";
            return LaunchResult::handedOver;
        }
        // Both branches return failed; only the logged reason differs.
        if (outcome == InstanceGuard::Outcome::heldByInstance)
            qCCritical(lcApp).noquote()
                << QStringLiteral("Brimwell is already running (process %1) but did not answer; "
                                  "not starting a second copy")
                       .arg(m_instanceGuard.holderPid().value_or(0));
        else
            qCCritical(lcApp).noquote()
                << QStringLiteral("Cannot take the instance lock %1 (%2); not starting, so that no "
                                  "second copy writes the notes")
                       .arg(m_instanceGuard.lockPath(), m_instanceGuard.errorString());
        return LaunchResult::failed;
    }
    // The lock is ours. A second launch is answered from now on, on the relay's own thread, so it
    // leaves at once; what it asks for waits until the services are built (the notes read among
    // them).
    m_relay = std::make_unique<InstanceRelay>(serverName);
    // Before m_servicesReady is set, each handed-over argument list is queued rather than dropped.
    connect(m_relay.get(), &InstanceRelay::argumentsReceived, this, [this](const QStringList& arguments) {
        if (m_servicesReady)
            handleArguments(arguments);
        else
            m_earlyArguments.append(arguments);
    });
    m_relay->listen();
    // The first request builds the services. Listening starts before it, so a second launch is
    // answered while the notes are still being read.
    m_services();
    m_servicesReady = true;
    // std::exchange empties the buffer, so each early list is replayed exactly once. Queued, the
    // replays run after this launch returns.
    for (const QStringList& early : std::exchange(m_earlyArguments, {}))
        QMetaObject::invokeMethod(
            this, [this, early] { handleArguments(early); }, Qt::QueuedConnection);

    // The first window is due a fixed time after this point: start that wait now and do the rest
    // of the start-up inside it. The wait is idle time otherwise.
    if (isWelcomeDue(arguments, environment))
        m_welcomeTimer->start(welcomeDelayMs);
    else
        autoPresentOverlayAfterLaunch();
    LaunchTimeline::mark("launch delay started");

    // Runs after the chosen timer has started, so this work overlaps the wait.
    configureGlobalShortcuts();
    // The tray icon comes on a later turn of the event loop; when the overlay opens at launch, once
    // it is shown, so that a slow tray host or a busy machine never holds the panel back.
    if (m_didAutoPresentOverlay)
        connect(this, &AppDelegate::overlayNewNoteOpened, this, &AppDelegate::setUpTrayIcon,
                Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, &AppDelegate::setUpTrayIcon, Qt::QueuedConnection);

    observeScreenChanges();

    // Only valid URLs whose scheme matches the app's scheme, compared case-insensitively, are
    // collected. A plain argument such as -resetOnboarding is skipped.
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(urlScheme, Qt::CaseInsensitive) == 0)
            urls.append(url);
    }
    if (!urls.isEmpty())
        openUrls(urls);
    return LaunchResult::running;
}

void AppDelegate::setUpTrayIcon() {
    // The overlayNewNoteOpened connection stays in place and fires on every later new-note
    // opening; this flag keeps the setup to one run.
    if (m_trayIconSetUp)
        return;
    m_trayIconSetUp = true;
    m_services().statusBar.setup();
    LaunchTimeline::mark("tray icon set up");
}

void AppDelegate::configureGlobalShortcuts() {
    // An injected routine replaces all of the wiring below.
    if (m_configureGlobalShortcuts) {
        m_configureGlobalShortcuts();
        return;
    }
    // The callbacks live in the HotkeyManager, so they reach the delegate through a QPointer and
    // do nothing once it is gone.
    QPointer<AppDelegate> self(this);
    AppServices& services = m_services();
    OverlayPresenter& presenter = services.presenter;
    OverlayWindowController& window = services.window;
    HotkeyManager::Shell shell;
    shell.isOverlayVisible = [&presenter] { return presenter.isOverlayVisible(); };
    shell.showOverlay = [&presenter](HotkeyManager::Page page) {
        // The request is the page's mode, with notes as the previous mode and no explorer.
        presenter.show({overlayModeFor(page), OverlayMode::notes, false});
    };
    shell.hideOverlay = [&window] { window.hide(); };
    shell.dismissWelcomeIfNeeded = [self] {
        if (self)
            self->dismissWelcomeIfNeeded();
    };
    HotkeyManager& hotkeys = services.hotkeys;
    hotkeys.setShell(std::move(shell));
    hotkeys.configure();
}

void AppDelegate::applicationWillTerminate() {
    // Idempotent: the destructor calls it again after run has already done so.
    if (m_terminated)
        return;
    m_terminated = true;
    // The next launch reads the settings as soon as the lock is gone.
    m_defaults.sync();
    m_instanceGuard.release();
}

bool AppDelegate::isWelcomeDue(const QStringList& arguments, const QProcessEnvironment& environment) const {
    // Any one of four conditions makes the welcome due. With fresh settings, hasSeenWelcome is
    // registered as false, so the last test alone shows it.
    return m_defaults.boolValue(SettingsKey::onboardingDebugAlwaysShow) ||
           arguments.contains(QStringLiteral("-resetOnboarding")) ||
           environment.value(QStringLiteral("BRIMWELL_DEBUG_ONBOARDING")) == u"1" ||
           !m_defaults.boolValue(SettingsKey::hasSeenWelcome);
}

void AppDelegate::autoPresentOverlayAfterLaunch() {
    // Runs at most once per delegate, however often it is called.
    if (m_didAutoPresentOverlay)
        return;
    m_didAutoPresentOverlay = true;
    // 0.35 s after the launch, not after this point: the time the process took to load its
    // libraries and connect to the display is part of the wait.
    m_overlayTimer->start(int(std::max<qint64>(0, overlayDelayMs - LaunchTimeline::elapsedMs())));
    // The wait is idle time: load the fonts, make the panel and build its notes page now, so the
    // overlay only has to be shown when the wait ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The measured height is discarded; only the side effect of resolving the font is
            // wanted.
            QFontMetrics(QApplication::font()).height();
            QFont title = QApplication::font();
            title.setWeight(QFont::DemiBold);
            QFontMetrics(title).height();
            m_services().presenter.prepareNewNote();
            LaunchTimeline::mark("overlay prepared");
        },
        Qt::QueuedConnection);
}

// Callers include the overlay timer, reopen and the welcome dismissal.
void AppDelegate::openOverlayNewNote() {
    // Always on a later turn of the event loop, never inside the caller.
    QMetaObject::invokeMethod(
        this,
        [this] {
            LaunchTimeline::mark("showing the overlay");
            OverlayPresenter& presenter = m_services().presenter;
            presenter.showNewNote();
            presenter.requestFocus();
            LaunchTimeline::mark("overlay shown");
            // The signal lets the launch set up the tray only after the panel is up.
            Q_EMIT overlayNewNoteOpened();
        },
        Qt::QueuedConnection);
}

void AppDelegate::reopen() {
    // A visible overlay only gets focus back; otherwise a new note is opened.
    if (OverlayPresenter& presenter = m_services().presenter; presenter.isOverlayVisible())
        presenter.requestFocus();
    else
        openOverlayNewNote();
}

void AppDelegate::bringToFront() {
    // A visible welcome window takes precedence over the overlay.
    if (m_welcomeWindow && m_welcomeWindow->isVisible())
        m_windowSystem.activate(m_welcomeWindow);
    else if (OverlayWindowController& window = m_services().window; window.isOverlayVisible())
        window.enableWindowInteraction();
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
    bringToFront();
    for (const QUrl& url : urls) {
        // Sign-in callbacks carry secrets in the URL: never log more than the kind of URL.
        const bool authCallback = url.host() == u"auth-callback" || url.path() == u"/auth-callback" ||
                                  url.toString().contains(QStringLiteral("auth-callback"));
        qCInfo(lcApp) << (authCallback ? "Received a sign-in callback URL" : "Received a brimwell URL");
    }
}

// URLs take precedence. An argument list with no matching URL, including an empty one, means
// reopen.
void AppDelegate::handleArguments(const QStringList& arguments) {
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(urlScheme, Qt::CaseInsensitive) == 0)
            urls.append(url);
    }
    if (!urls.isEmpty()) {
        openUrls(urls);
        return;
    }
    qCInfo(lcApp) << "Brimwell was launched again; reopening";
    reopen();
}

void AppDelegate::showWelcome() {
    // Only one welcome window exists at a time.
    if (m_welcomeWindow)
        return;
    QPointer<AppDelegate> self(this);
    auto* window = new WelcomeWindow(m_defaults, &m_services().shortcuts, [self] {
        if (self)
            self->dismissWelcomeIfNeeded();
    });
    // winId creates the native window so that the window system can be told to keep it above
    // before it is shown.
    window->winId();
    m_windowSystem.keepAboveOnAllWorkspaces(window);
    // Without any screen the window is shown where it was created.
    if (QGuiApplication::primaryScreen())
        center(window);
    m_welcomeWindow = window;

    window->show();
    m_windowSystem.activate(window);
    window->okayButton()->setFocus();

    // Centres once more on a later turn of the event loop, with the size the window has by then,
    // but only if it is still open.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_welcomeWindow && self->m_welcomeWindow->isVisible())
                center(self->m_welcomeWindow);
        },
        Qt::QueuedConnection);

    // While the welcome is open, Ctrl+Alt+N typed into one of the app's widgets dismisses it, and
    // returning true consumes the key. The registration lives in the member and is reset on
    // dismissal.
    m_onboardingLocalMonitor =
        m_keys.add(LocalKeyMonitor::Order::window,
                   [self](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent* event) {
                       const Qt::KeyboardModifiers modifiers = event->modifiers();
                       if (stage != LocalKeyMonitor::Stage::press || !LocalKeyMonitor::isWidget(receiver) ||
                           !self || !(modifiers & Qt::ControlModifier) || !(modifiers & Qt::AltModifier) ||
                           event->key() != Qt::Key_N)
                           return false;
                       self->dismissWelcomeIfNeeded();
                       return true;
                   });
}

void AppDelegate::dismissWelcomeIfNeeded() {
    if (!m_welcomeWindow)
        return;
    // Stored and synced at once, so a later launch skips the welcome.
    m_defaults.setValue(SettingsKey::hasSeenWelcome, true);
    m_defaults.sync();
    m_onboardingLocalMonitor.reset();
    // The pointer is cleared before hiding, so any call made meanwhile returns at the null check
    // above.
    WelcomeWindow* window = m_welcomeWindow;
    m_welcomeWindow = nullptr;
    window->hide();
    window->deleteLater();
    // Queued, and openOverlayNewNote queues again, so the overlay opens two turns later.
    QMetaObject::invokeMethod(this, &AppDelegate::openOverlayNewNote, Qt::QueuedConnection);
}

void AppDelegate::center(QWidget* window, QScreen* screen) {
    if (!window)
        return;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // no screen at all: the window stays where it is
    const QRectF area = screen->availableGeometry();
    const QSize size = window->size();
    // On an available area centred at x = 960 with a window 501 wide, x = floor(960 − 250.5) =
    // 709.
    window->move(int(std::floor(area.center().x() - size.width() * 0.5)),
                 int(std::floor(area.center().y() - size.height() * 0.5)));
}

void AppDelegate::recenterWelcome() {
    if (m_welcomeWindow && m_welcomeWindow->isVisible())
        center(m_welcomeWindow);
}

void AppDelegate::observeScreenChanges() {
    // Both geometry signals of every screen lead to recenterWelcome, which does nothing unless the
    // welcome is visible.
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::recenterWelcome);
        connect(screen, &QScreen::geometryChanged, this, &AppDelegate::recenterWelcome);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // Screens added later are watched as well; watch is captured by value, so it outlives this
    // call.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        recenterWelcome();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &AppDelegate::recenterWelcome);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::recenterWelcome);
}
