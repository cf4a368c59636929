/*
 * Tests the application layer above the delegate: how keys map to commands, the command table, and
 * what each command does when the overlay is hidden or shown. It also checks that the key router
 * takes keys ahead of the editor, that the paste-picture key reads the clipboard without blocking,
 * and that quitting commits the draft before the lock goes. Each test builds an environment with
 * the registered defaults, an overlay rig on it, and a `BrimwellApp` on the rig's platform and
 * provider. `cleanup` tears them down in reverse order. Commands are checked through the rig's
 * recorded page starts, its window activations and the notifications the environment collects.
 */
#include "OverlayTestRig.h"

#include "App/AppDelegate.h"
#include "App/BrimwellApp.h"
#include "App/WelcomeWindow.h"
#include "Platform/SettingsKeys.h"
#include "Services/Auth/AuthService.h"

#include <QFile>
#include <QKeySequenceEdit>
#include <QTest>
#include <QTimer>

using Command = BrimwellApp::Command;
// Lets `std::optional<Command>` serve as a QTest data column and be fetched with `QFETCH`.
Q_DECLARE_METATYPE(std::optional<BrimwellApp::Command>)

class BrimwellAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // Defaults are registered before the rig and app are built, so everything they read starts
        // from the registered values.
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
        m_app = std::make_unique<BrimwellApp>(m_rig->platform, m_rig->provider());
    }
    void cleanup() {
        m_app.reset();
        m_rig.reset();
        m_env.reset();
    }

    // Quit from any source ends the event loop even while a window would refuse to close (the
    // welcome window turns a close into its Okay): no window can veto it.
    void quitCannotBeVetoedByAWindow() {
        // The welcome window is given a callback that counts Okays. Its close is turned into an
        // Okay, so a count of 0 shows that quitting bypassed window closing.
        int okays = 0;
        WelcomeWindow welcome(m_env->defaults(), nullptr, [&okays] { ++okays; });
        welcome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&welcome));
        // The zero-delay timer quits once the loop is running. The 5-second timer exits with 2
        // instead, so a hung loop fails the comparison rather than hanging the test.
        QTimer::singleShot(0, this, [this] { m_app->perform(Command::quit); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(2); }); // the loop did not end
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(okays, 0);
    }

    // The sign-in state is made once, when the first settings page asks, and lives on with the app.
    void theSignInStateIsMadeOnceOnDemand() {
        // Before anything asks, no sign-in state exists. The context's accessor makes one, and
        // every later accessor returns that same object.
        AppServices& services = m_rig->services;
        QVERIFY(!services.signInStateIfMade());
        const OverlayContext context = services.overlayContext();
        QVERIFY(context.signInState);
        AuthService& made = context.signInState();
        QCOMPARE(&services.signInState(), &made);
        QCOMPARE(services.signInStateIfMade(), &made);
        QVERIFY(!made.isSignedIn());
        QVERIFY(made.isRetryPending()); // no backend client: it looks again in a second
    }

    // Shift, keypad and Meta variants are checked alongside the plain chords. An empty optional
    // means the key is left to whoever else gets it, as with Ctrl+V, which must stay a paste.
    void keysMapToCommands_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<std::optional<Command>>("command");
        // Combining with `|` turns this single flag into the `KeyboardModifiers` that
        // `QKeyCombination` takes.
        const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+,") << QKeyCombination(ctrl, Qt::Key_Comma) << std::optional(Command::settings);
        QTest::newRow("Ctrl+Z") << QKeyCombination(ctrl, Qt::Key_Z) << std::optional(Command::undo);
        QTest::newRow("Ctrl+Shift+Z")
            << QKeyCombination(ctrl | Qt::ShiftModifier, Qt::Key_Z) << std::optional(Command::redo);
        QTest::newRow("Ctrl+Y") << QKeyCombination(ctrl, Qt::Key_Y) << std::optional(Command::redo);
        QTest::newRow("Ctrl+N") << QKeyCombination(ctrl, Qt::Key_N) << std::optional(Command::newNote);
        QTest::newRow("Ctrl+O") << QKeyCombination(ctrl, Qt::Key_O) << std::optional(Command::openExplorer);
        QTest::newRow("Ctrl+Down") << QKeyCombination(ctrl, Qt::Key_Down)
                                   << std::optional(Command::recentDown);
        QTest::newRow("Ctrl+Down on the keypad")
            << QKeyCombination(ctrl | Qt::KeypadModifier, Qt::Key_Down) << std::optional(Command::recentDown);
        QTest::newRow("Ctrl+L") << QKeyCombination(ctrl, Qt::Key_L) << std::optional(Command::lockToolbar);
        QTest::newRow("Ctrl+/") << QKeyCombination(ctrl, Qt::Key_Slash)
                                << std::optional(Command::showKeyboardShortcuts);
        QTest::newRow("Ctrl+/ typed with Shift") << QKeyCombination(ctrl | Qt::ShiftModifier, Qt::Key_Slash)
                                                 << std::optional(Command::showKeyboardShortcuts);
        QTest::newRow("Ctrl+Alt+N is the global shortcut")
            << QKeyCombination(ctrl | Qt::AltModifier, Qt::Key_N) << std::optional<Command>();
        QTest::newRow("Ctrl+Shift+N")
            << QKeyCombination(ctrl | Qt::ShiftModifier, Qt::Key_N) << std::optional<Command>();
        QTest::newRow("plain N") << QKeyCombination(Qt::Key_N) << std::optional<Command>();
        QTest::newRow("Ctrl+Q") << QKeyCombination(ctrl, Qt::Key_Q) << std::optional(Command::quit);
        QTest::newRow("Ctrl+V is a paste") << QKeyCombination(ctrl, Qt::Key_V) << std::optional<Command>();
        QTest::newRow("Ctrl+Meta+V") << QKeyCombination(ctrl | Qt::MetaModifier, Qt::Key_V)
                                     << std::optional(Command::pastePicture);
        QTest::newRow("Ctrl+Shift+Meta+V")
            << QKeyCombination(ctrl | Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_V)
            << std::optional(Command::pastePicture);
    }
    void keysMapToCommands() {
        QFETCH(QKeyCombination, key);
        QFETCH(std::optional<Command>, command);
        // An empty optional compares equal only to no command, so unmapped keys are checked as
        // strictly as mapped ones.
        QCOMPARE(BrimwellApp::commandForKey(key), command);
    }

    // Only the first and last entries are pinned, and the first title ends in an ellipsis
    // character.
    void theCommandTable() {
        const auto commands = BrimwellApp::commands();
        QCOMPARE(commands[0].title, QStringLiteral("Settings\u2026"));
        QCOMPARE(commands.last().title, QStringLiteral("Paste Picture as Text"));
    }

    // A mode of -1 marks commands that open nothing and only post their notification.
    void commandsWhileTheOverlayIsHidden_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<int>("mode"); // -1: nothing opens
        QTest::addColumn<bool>("explorer");
        QTest::newRow("Settings") << Command::settings << QStringList() << int(OverlayMode::settings)
                                  << false;
        QTest::newRow("New Note") << Command::newNote << QStringList() << int(OverlayMode::notes) << false;
        QTest::newRow("Open Explorer")
            << Command::openExplorer << QStringList() << int(OverlayMode::notes) << true;
        QTest::newRow("Recent Down") << Command::recentDown << QStringList{"overlayNavigateDown"} << -1
                                     << false;
        QTest::newRow("Lock Toolbar")
            << Command::lockToolbar << QStringList{"overlayToggleToolbarLock"} << -1 << false;
        QTest::newRow("Shortcuts") << Command::showKeyboardShortcuts << QStringList()
                                   << int(OverlayMode::shortcuts) << false;
    }
    void commandsWhileTheOverlayIsHidden() {
        QFETCH(Command, command);
        QFETCH(QStringList, posted);
        QFETCH(int, mode);
        QFETCH(bool, explorer);
        // A draft and a note id are set so the test can show that only New Note clears them.
        // Earlier notifications are taken away first.
        m_rig->store->setCurrentDraft(QStringLiteral("draft"));
        m_env->defaults().setValue(SettingsKey::editingNoteId, QStringLiteral("ID"));
        m_env->takePosted();

        m_app->perform(command);
        // New Note first commits the words typed so far into their note.
        QStringList seen = m_env->takePosted();
        // Removing `notesUpdated` lets every row compare its remaining notifications the same way.
        seen.removeAll(QStringLiteral("notesUpdated"));
        QCOMPARE(seen, posted);
        if (mode < 0) {
            QVERIFY(m_rig->starts.isEmpty());
            QVERIFY(!m_rig->controller->isOverlayVisible());
            return;
        }
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(int(m_rig->starts[0].mode), mode);
        // In every opening row the page records `notes` as its previous mode.
        QCOMPARE(m_rig->starts[0].previousMode, OverlayMode::notes);
        QCOMPARE(m_rig->starts[0].showExplorer, explorer);
        QVERIFY(m_rig->controller->isOverlayVisible());
        // Only New Note forgets the draft and the note being edited.
        const bool newNote = command == Command::newNote;
        QCOMPARE(m_rig->store->currentDraft(), newNote ? QString() : QStringLiteral("draft"));
        QCOMPARE(m_env->defaults().containsStored(SettingsKey::editingNoteId), !newNote);
    }

    // With the overlay shown, each command is passed on as exactly one notification. Only the rows
    // marked true also activate the window.
    void commandsWhileTheOverlayIsShown_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<bool>("focusRequested");
        QTest::newRow("Settings") << Command::settings << "overlayOpenSettings" << false;
        QTest::newRow("New Note") << Command::newNote << "overlayNewNote" << true;
        QTest::newRow("Open Explorer") << Command::openExplorer << "overlayOpenExplorer" << true;
        QTest::newRow("Recent Down") << Command::recentDown << "overlayNavigateDown" << false;
        QTest::newRow("Lock Toolbar") << Command::lockToolbar << "overlayToggleToolbarLock" << false;
        QTest::newRow("Shortcuts") << Command::showKeyboardShortcuts << "overlayShowShortcuts" << true;
    }
    void commandsWhileTheOverlayIsShown() {
        QFETCH(Command, command);
        QFETCH(QString, posted);
        QFETCH(bool, focusRequested);
        // Showing builds the one page that every row expects to remain the only start.
        m_rig->presenter->show();
        m_rig->store->setCurrentDraft(QStringLiteral("draft"));
        m_env->takePosted();
        const int activations = m_rig->windowSystem.activated.size();

        m_app->perform(command);
        QCOMPARE(m_env->takePosted(), QStringList{posted});
        QCOMPARE(m_rig->starts.size(), 1); // nothing new is built
        QCOMPARE(m_rig->windowSystem.activated.size() > activations, focusRequested);
        QCOMPARE(m_rig->store->currentDraft(), QStringLiteral("draft")); // left to the overlay
    }

    void keysReachTheCommandsBeforeTheEditor() {
        // The router must be installed for commands to be taken from the editor's keystrokes.
        m_app->installKeyRouter();
        m_rig->presenter->show();
        QPlainTextEdit* editor = m_rig->editor();
        m_env->takePosted();

        // Typed letters post nothing, while Ctrl+Down posts only the navigation notification.
        QTest::keyClicks(editor, QStringLiteral("hello"));
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(m_env->takePosted(), QStringList{"overlayNavigateDown"});

        // One Ctrl+Z removes all five typed letters and one Ctrl+Y restores them. Ctrl+Shift+Z
        // redoes in the same way.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QString());
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("hello"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("hello"));

        // Keys being recorded as a shortcut are the recorder's.
        auto* recorder = new QKeySequenceEdit(editor);
        recorder->setFocus();
        QTest::keyClick(recorder, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(m_env->takePosted(), QStringList());
        QCOMPARE(recorder->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_L));
    }

    // Ctrl+Meta+V asks the clipboard's owner nothing while the key is handled: the key is done
    // with at once, and a second press while the read is on its way adds nothing.
    void pastePictureKeyReadsTheClipboardOffTheInterfaceThread() {
        // `holdReads` keeps each clipboard read pending until `deliverReads` is called.
        m_app->installKeyRouter();
        m_rig->presenter->show();
        QPlainTextEdit* editor = m_rig->editor();
        FakePasteboard& pasteboard = m_rig->pasteboard;
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        pasteboard.copyImage(picture);
        pasteboard.holdReads = true;

        // The first press starts one pending read and no immediate one. The second press starts
        // nothing more, and the editor stays empty.
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(pasteboard.pendingReadCount(), 1);
        QCOMPARE(pasteboard.immediateReadCount(), 0);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(pasteboard.pendingReadCount(), 1);
        QCOMPARE(editor->toPlainText(), QString());

        // An owner that never answered: nothing to recognise, and the next press reads again.
        pasteboard.answering = false;
        // The held read is delivered with no answer, and text recognition stays "Idle". The next
        // press then starts a fresh pending read.
        QCOMPARE(pasteboard.deliverReads(), 1);
        QCOMPARE(m_rig->services.textRecognition.statusMessage(), QStringLiteral("Idle"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(pasteboard.pendingReadCount(), 1);
        QCOMPARE(pasteboard.immediateReadCount(), 0);
    }

    void quittingCommitsTheDraftBeforeTheLockGoes() {
        QString lockPath;
        bool lockHeldWhileFinishing = false;
        QObject probe;
        // This runs inside `run`'s event loop. It records the lock path while the lock is held,
        // types a draft, hooks `aboutToQuit`, and then asks the loop to quit.
        QTimer::singleShot(0, &probe, [&] {
            lockPath = m_app->delegate().instanceGuard().lockPath();
            QVERIFY(QFile::exists(lockPath));
            m_rig->store->setCurrentDraft(QStringLiteral("typed just before quitting"));
            // Runs after every handler Brimwell connected at start-up.
            connect(qApp, &QCoreApplication::aboutToQuit, &probe,
                    [&] { lockHeldWhileFinishing = QFile::exists(lockPath); });
            QCoreApplication::quit();
        });
        // `run` returns the loop's exit code, which is 0 for a plain quit.
        QCOMPARE(m_app->run({}, QProcessEnvironment()), 0);

        // The lock still existed when the last `aboutToQuit` handler ran, and it is gone once
        // `run` returns.
        QVERIFY(lockHeldWhileFinishing);
        QVERIFY(!QFile::exists(lockPath));
        // The draft became the only note, saved in `notes.json`, and the draft file holds the same
        // text.
        QCOMPARE(m_rig->store->notes().size(), 1);
        QCOMPARE(m_rig->store->notes().first().text, QStringLiteral("typed just before quitting"));
        QVERIFY(readFile(m_rig->store->notesDirectoryPath() + QStringLiteral("/notes.json"))
                    .contains("typed just before quitting"));
        QCOMPARE(readFile(NoteStore::draftFilePath()), QByteArray("typed just before quitting"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;
    std::unique_ptr<BrimwellApp> m_app;
};

QTEST_MAIN(BrimwellAppTest)
#include "tst_BrimwellApp.moc"
