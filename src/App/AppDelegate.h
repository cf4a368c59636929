#pragma once

#include "App/InstanceGuard.h"
#include "App/WelcomeWindow.h"
#include "Platform/LocalKeyMonitor.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class AppServices;
class Clock;
class Defaults;
class InstanceRelay;
class QScreen;
class Timer;
class WindowSystem;

// What the delegate works with. The services are asked for only once this process holds the
// instance lock; the composition root builds them on that first request.
struct AppDelegateDependencies {
    Defaults& defaults;
    Clock& clock;
    WindowSystem& windowSystem;
    LocalKeyMonitor& keys;
    std::function<AppServices&()> services;
    QString lockPath; // empty: InstanceGuard::defaultLockPath()
    // Sets up the global shortcuts; null: the services' HotkeyManager, wired to this delegate.
    std::function<void()> configureGlobalShortcuts;
    int handOverTimeoutMs = 3000; // how long a second launch waits for the running instance
};

// The application's start-up and its answers to the desktop: registers the defaults, keeps one
// instance per user (a second launch hands its arguments over and exits), starts the global
// shortcuts and the tray menu, then shows the welcome window on a first run or opens the overlay on
// a new note. It also handles reopening, "brimwell:" URLs and the lock at exit.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using Dependencies = AppDelegateDependencies;

    enum class LaunchResult {
        running,    // this process is the instance; run the event loop
        handedOver, // another instance runs and has the arguments now; exit
        failed,     // neither the lock nor an answering instance: exit with an error, never run as
                    // a second writer of the notes
    };

    explicit AppDelegate(const Dependencies& dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    // arguments: the command line without the program name.
    LaunchResult applicationDidFinishLaunching(const QStringList& arguments,
                                               const QProcessEnvironment& environment);
    void applicationWillTerminate();

    // The user started Brimwell again while it runs.
    void reopen();
    // "brimwell:" URLs: bring Brimwell to the front; nothing else is done with them.
    void openUrls(const QList<QUrl>& urls);
    // What a second launch handed over: URLs are opened, anything else means reopen.
    void handleArguments(const QStringList& arguments);

    void autoPresentOverlayAfterLaunch();
    void openOverlayNewNote();

    bool isWelcomeDue(const QStringList& arguments, const QProcessEnvironment& environment) const;
    void showWelcome();
    void dismissWelcomeIfNeeded();
    static void center(QWidget* window, QScreen* screen = nullptr);

    WelcomeWindow* welcomeWindow() const { return m_welcomeWindow; }
    InstanceGuard& instanceGuard() { return m_instanceGuard; }
    bool didAutoPresentOverlay() const { return m_didAutoPresentOverlay; }

    static constexpr int welcomeDelayMs = 500;
    static constexpr int overlayDelayMs = 350;

Q_SIGNALS:
    void overlayNewNoteOpened();

private:
    void configureGlobalShortcuts();
    void setUpTrayIcon();
    void bringToFront();
    void observeScreenChanges();
    void recenterWelcome();

    Defaults& m_defaults;
    WindowSystem& m_windowSystem;
    LocalKeyMonitor& m_keys;
    std::function<AppServices&()> m_services;
    InstanceGuard m_instanceGuard;
    std::unique_ptr<InstanceRelay> m_relay;
    std::function<void()> m_configureGlobalShortcuts;
    int m_handOverTimeoutMs = 3000;
    QPointer<WelcomeWindow> m_welcomeWindow;
    LocalKeyMonitor::Registration m_onboardingLocalMonitor;
    std::unique_ptr<Timer> m_welcomeTimer;
    std::unique_ptr<Timer> m_overlayTimer;
    bool m_didAutoPresentOverlay = false;
    bool m_servicesReady = false;
    QList<QStringList> m_earlyArguments; // from second launches answered before the services were built
    bool m_terminated = false;
    bool m_trayIconSetUp = false;
};
