#pragma once

#include "App/AppDelegate.h"
#include "App/AppServices.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

class DictationServices;
class LocalKeyMonitor;
class QKeyEvent;
class QWidget;
class SystemPlatform;

// The application and its composition root: it makes the desktop's seams, the delegate, and - once
// the delegate holds the instance lock - every service (AppServices), each once; everything else
// receives what it needs from here through its constructor. It also owns the menu commands. Linux
// desktops show no menu bar for a tray utility, so the commands act through their keys alone,
// routed by one application-wide key monitor that runs before the focused editor and any other
// shortcut.
class BrimwellApp : public QObject {
    Q_OBJECT
public:
    enum class Command {
        settings,
        quit,
        undo,
        redo,
        newNote,
        openExplorer,
        recentDown,
        lockToolbar,
        showKeyboardShortcuts,
        pastePicture, // Ctrl+Meta+V: the clipboard's picture as text, anywhere in Brimwell
    };

    struct CommandEntry {
        Command command;
        QString menu; // the menu the command would sit in
        QString title;
        QKeyCombination key;
    };

    using ServicesProvider = std::function<AppServices&()>;

    // Over the desktop's own seams.
    explicit BrimwellApp(QObject* parent = nullptr);
    // Over the given seams; services gives the application's services (a test's own), and the
    // delegate's lock, instance probe and shortcut set-up come from delegateDefaults.
    BrimwellApp(const PlatformSeams& platform, ServicesProvider services,
                const AppDelegateDependencies* delegateDefaults = nullptr, QObject* parent = nullptr);
    ~BrimwellApp() override;

    // The commands in menu order; Redo has two keys.
    static QList<CommandEntry> commands();
    static std::optional<Command> commandForKey(QKeyCombination key);

    AppDelegate& delegate() const { return *m_delegate; }
    // Built on first use, which the delegate makes once the instance lock is ours.
    AppServices& services() { return m_services(); }

    // Starts up and runs the event loop; the exit code of the process.
    int run(const QStringList& arguments, const QProcessEnvironment& environment);

    // From now on the command keys of every window are routed here first.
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
    std::unique_ptr<LocalKeyMonitor> m_keyRouter;
};
