#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

class AppDelegate;
class AuthService;
class ApplicationFocusedTextField;
class ClipboardManager;
class DesktopNotifier;
class HotkeyPause;
class DictationServices;
class LocalKeyMonitor;
class OCRHandler;
class Pasteboard;
class ScreenshotManager;
class SupabaseManager;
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

    explicit BrimwellApp(QObject* parent = nullptr);
    ~BrimwellApp() override;

    // The commands in menu order; Redo has two keys.
    static QList<CommandEntry> commands();
    static std::optional<Command> commandForKey(QKeyCombination key);

    AppDelegate& delegate() const { return *m_delegate; }
    // Made by run(), at launch; null before.
    OCRHandler* textRecognition() const { return m_textRecognition.get(); }
    // The sign-in state, made the first time a settings page asks for it; null before.
    AuthService* signInStateIfMade() const { return m_signInState.get(); }
    AuthService& signInState();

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
    // Text recognition and what it works through; the engine itself waits for the first picture.
    void startTextRecognition();

    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<ApplicationFocusedTextField> m_focusedField;
    std::unique_ptr<OCRHandler> m_textRecognition;
    std::unique_ptr<LocalKeyMonitor> m_keyRouter;
    // Clipboard capture runs from launch for the life of the process.
    std::unique_ptr<ClipboardManager> m_clipboard;
    std::unique_ptr<ScreenshotManager> m_screenshots;
    std::unique_ptr<HotkeyPause> m_hotkeyPause;
    std::unique_ptr<DictationServices> m_dictation;
    std::unique_ptr<SupabaseManager> m_backend;
    std::unique_ptr<AuthService> m_signInState;
};
