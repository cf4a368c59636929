#pragma once

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "Platform/AppCommands.h"
#include "Platform/LocalKeyMonitor.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

class DictationServices;
class QKeyEvent;
class QWidget;
class SystemPlatform;

// The application and its composition root: it makes the desktop's seams, the delegate, and - once
// the delegate holds the instance lock - every service (AppServices), each once; everything else
// receives what it needs from here through its constructor. It also performs the menu commands
// (AppCommands), which reach it through the one application-wide key monitor (LocalKeyMonitor)
// before the focused editor and any other shortcut.
class BrimwellApp : public QObject {
    Q_OBJECT
public:
    using Command = AppCommands::Command;
    using CommandEntry = AppCommands::Entry;

    using ServicesProvider = std::function<AppServices&()>;

    // Over the desktop's own seams.
    explicit BrimwellApp(QObject* parent = nullptr);
    // Over the given seams; services gives the application's services (a test's own), and the
    // delegate's lock, instance probe and shortcut set-up come from delegateDefaults.
    BrimwellApp(const PlatformSeams& platform, ServicesProvider services,
                const AppDelegateDependencies* delegateDefaults = nullptr, QObject* parent = nullptr);
    ~BrimwellApp() override;

    // The commands in menu order (AppCommands); Redo has two keys.
    static QList<CommandEntry> commands() { return AppCommands::all(); }
    static std::optional<Command> commandForKey(QKeyCombination key) { return AppCommands::forKey(key); }

    AppDelegate& delegate() const { return *m_delegate; }
    // Built on first use, which the delegate makes once the instance lock is ours.
    AppServices& services() { return m_services(); }

    // Starts up and runs the event loop; the exit code of the process.
    int run(const QStringList& arguments, const QProcessEnvironment& environment);
    // Whether run() took the instance lock and ran; false when it handed over or failed.
    bool becameTheInstance() const { return m_becameTheInstance; }

    // From now on the command keys of every window are routed here, after the keys of the window
    // or page they are typed in.
    void installKeyRouter();
    // Routes a key; true when it was one of the commands (the key is then used up).
    bool routeKey(QWidget* receiver, QKeyEvent* event);
    // Quits from any source (tray, Ctrl+Q, SIGTERM, SIGHUP, SIGINT): the pending commit is flushed
    // and the process exits; no window can veto it.
    static void quit();
    // receiver: the widget that has the keyboard, for Undo and Redo.
    void perform(Command command, QWidget* receiver = nullptr);

private:
    std::unique_ptr<SystemPlatform> m_system;
    std::optional<PlatformSeams> m_platform;
    std::unique_ptr<AppServices> m_ownServices;
    ServicesProvider m_services;
    // The microphone and the recogniser: made before the services, which hand the voice on.
    std::unique_ptr<DictationServices> m_dictation;
    std::unique_ptr<AppDelegate> m_delegate;
    LocalKeyMonitor::Registration m_keyRouter;
    bool m_becameTheInstance = false;
};
