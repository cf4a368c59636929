#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

class AppDelegate;
class DictationServices;
class LocalKeyMonitor;
class QKeyEvent;
class QWidget;

// The application: it owns the delegate and the menu commands. Linux desktops show no menu bar
// for a tray utility, so the commands act through their keys alone, routed by one application-wide
// key monitor that runs before the focused editor and any other shortcut.
class BrimwellApp : public QObject {
    Q_OBJECT
public:
    enum class Command {
        settings,
        undo,
        redo,
        newNote,
        openExplorer,
        recentDown,
        lockToolbar,
        showKeyboardShortcuts,
    };

    struct CommandEntry {
        Command command;
        QString menu; // the menu the command would sit in
        QString title;
        QKeyCombination key;
    };

    explicit BrimwellApp(QObject* parent = nullptr);
    ~BrimwellApp() override;

    // The commands in menu order; Redo has two keys.
    static QList<CommandEntry> commands();
    static std::optional<Command> commandForKey(QKeyCombination key);

    AppDelegate& delegate() const { return *m_delegate; }

    // Starts up and runs the event loop; the exit code of the process.
    int run(const QStringList& arguments, const QProcessEnvironment& environment);

    // From now on the command keys of every window are routed here first.
    void installKeyRouter();
    // Routes a key; true when it was one of the commands (the key is then used up).
    bool routeKey(QWidget* receiver, QKeyEvent* event);
    // receiver: the widget that has the keyboard, for Undo and Redo.
    void perform(Command command, QWidget* receiver = nullptr);

private:
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<LocalKeyMonitor> m_keyRouter;
    std::unique_ptr<DictationServices> m_dictation;
};
