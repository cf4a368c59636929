/*
 * Tests the application delegate's launch flow against a fake clock, fake stored defaults, a
 * recording window system and an overlay rig. The flows covered are the first launch with its
 * delayed welcome window, later launches that open a new note, closing the welcome window,
 * reopening, URL arguments, and a second launch that hands over to the running one or fails.
 * `init` builds a fresh environment, rig and delegate for every test, and `cleanup` destroys them
 * in reverse order. Every delegate is wired through `seams()` to the rig's doubles and counts each
 * call to configure global shortcuts in `m_shortcutsConfigured`.
 */
#include "OverlayTestRig.h"

#include "App/AppDelegate.h"
#include "App/WelcomeWindow.h"
#include "Platform/SettingsKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class AppDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the rig is built on the environment, and the delegate is built from both.
    // The counter is zeroed before `makeDelegate` so that only calls made by this test are
    // counted.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
        m_shortcutsConfigured = 0;
        m_delegate = makeDelegate();
    }
    // The delegate goes first and the environment last, so nothing is destroyed while an object
    // built on it is still alive.
    void cleanup() {
        m_delegate.reset();
        m_rig.reset();
        m_env.reset();
    }

    // A first launch configures the global shortcuts exactly once and writes this process's id as
    // decimal text into the lock file.
    void aFirstLaunchShowsTheWelcomeWindowAfterHalfASecond() {
        QCOMPARE(launch(), AppDelegate::LaunchResult::running);
        QCOMPARE(m_shortcutsConfigured, 1);
        QCOMPARE(readFile(m_delegate->instanceGuard().lockPath()),
                 QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(m_env->defaults().boolValue(SettingsKey::toolbarLocked)); // defaults registered

        // Advancing the fake clock fires the timers that are due, so the window must be absent one
        // millisecond before the delay and present exactly at it.
        m_env->clock().advance(AppDelegate::welcomeDelayMs - 1);
        QVERIFY(!m_delegate->welcomeWindow());
        m_env->clock().advance(1);
        WelcomeWindow* welcome = m_delegate->welcomeWindow();
        QVERIFY(welcome && welcome->isVisible());
        QCOMPARE(welcome->objectName(), QStringLiteral("welcomeModal"));
        // The fixed 480×400 size is the one `centringUsesTheAvailableArea` centres.
        QCOMPARE(welcome->size(), QSize(480, 400));
        QVERIFY(!welcome->showAtLaunchBox()->isChecked()); // registered false

        // Asking again while the window is open reuses the same window instead of opening a second
        // one.
        m_delegate->showWelcome();
        QCOMPARE(m_delegate->welcomeWindow(), welcome);
        // A second later, with events processed, the overlay rig has still recorded no page start.
        m_env->clock().advance(1000);
        QCoreApplication::processEvents();
        QVERIFY(m_rig->starts.isEmpty()); // no overlay opens by itself
    }

    // A leftover autosaved draft and a stored note id are planted so the test can check that the
    // new note forgets both.
    void laterLaunchesOpenTheOverlayOnANewNote() {
        m_env->defaults().setValue(SettingsKey::hasSeenWelcome, true);
        m_rig->store->setCurrentDraft(QStringLiteral("left over"));
        m_rig->store->autosaveDraft();
        m_env->defaults().setValue(SettingsKey::editingNoteId, QStringLiteral("ABC"));
        launch();
        QVERIFY(m_delegate->didAutoPresentOverlay());
        m_env->clock().advance(AppDelegate::overlayDelayMs - 1);
        QCoreApplication::processEvents();
        // The page is built inside the wait; only its showing waits for the delay.
        QCOMPARE(m_rig->starts.size(), 1);
        QVERIFY(!m_rig->controller->isOverlayVisible());
        m_env->clock().advance(1);
        // Showing may need a turn of the event loop, so the check polls. The start count stays at
        // 1 because the page built during the wait is the one shown.
        QTRY_VERIFY(m_rig->controller->isOverlayVisible());
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->starts[0].mode, OverlayMode::notes);
        QVERIFY(!m_rig->starts[0].showExplorer);
        QVERIFY(m_rig->controller->isOverlayVisible());
        // The draft is empty and the editing id is gone, and no welcome window was made because
        // the welcome was marked seen.
        QCOMPARE(m_rig->store->currentDraft(), QString());
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::editingNoteId));
        QVERIFY(!m_delegate->welcomeWindow());

        // A second call leaves the start count at 1, even after another second of clock time and
        // processed events.
        m_delegate->autoPresentOverlayAfterLaunch(); // once per process
        m_env->clock().advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->starts.size(), 1);
    }

    // A notes page built ahead is shown only by the new-note showing it was built for.
    void aPreparedPageGoesOnlyToTheNextNewNote() {
        // `prepareNewNote` builds one page ahead. `showNewNote` then shows that page without
        // building another.
        OverlayPresenter& presenter = *m_rig->presenter;
        presenter.prepareNewNote();
        QCOMPARE(m_rig->starts.size(), 1);
        presenter.showNewNote();
        QCOMPARE(m_rig->starts.size(), 1);
        QVERIFY(m_rig->controller->isOverlayVisible());

        m_rig->controller->hide();
        QTRY_COMPARE(m_rig->starts.size(), 2); // the shortcut's page, made once hidden
        presenter.show({OverlayMode::todo, OverlayMode::notes, false});
        QCOMPARE(m_rig->starts.size(), 3);
        QCOMPARE(m_rig->starts.last().mode, OverlayMode::todo);
        presenter.showNewNote(); // the page built ahead was dropped
        QCOMPARE(m_rig->starts.size(), 4);
        QCOMPARE(m_rig->starts.last().mode, OverlayMode::notes);
    }

    // The rows separate exact matches from near misses: only the value "1" for the variable forces
    // the window, and " 1" or "true" do not.
    void theWelcomeWindowCanBeForced_data() {
        QTest::addColumn<bool>("debugSetting");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("due");
        QTest::newRow("seen") << false << QStringList() << QString() << false;
        QTest::newRow("debug setting") << true << QStringList() << QString() << true;
        QTest::newRow("argument") << false << QStringList{"-resetOnboarding"} << QString() << true;
        QTest::newRow("variable 1") << false << QStringList() << QStringLiteral("1") << true;
        QTest::newRow("variable with spaces") << false << QStringList() << QStringLiteral(" 1") << false;
        QTest::newRow("variable true") << false << QStringList() << QStringLiteral("true") << false;
    }
    void theWelcomeWindowCanBeForced() {
        QFETCH(bool, debugSetting);
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(bool, due);
        // Every row marks the welcome as seen, so only the debug setting, the argument or the
        // variable can make it due.
        m_env->defaults().setValue(SettingsKey::hasSeenWelcome, true);
        m_env->defaults().setValue(SettingsKey::onboardingDebugAlwaysShow, debugSetting);
        QProcessEnvironment environment;
        // A null `QString` leaves the variable out of the environment entirely.
        if (!variable.isNull())
            environment.insert(QStringLiteral("BRIMWELL_DEBUG_ONBOARDING"), variable);
        // The check is made directly, without launching, and the next line confirms it stored
        // nothing.
        QCOMPARE(m_delegate->isWelcomeDue(arguments, environment), due);
        QVERIFY(m_env->defaults().boolValue(SettingsKey::hasSeenWelcome)); // nothing is changed
    }

    // The five rows cover the button, two key chords pressed in the window, the delegate's own
    // dismiss call (standing for the global shortcut), and a close request from the window
    // manager.
    void closingTheWelcomeWindowMarksItSeenAndOpensANewNote_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Okay") << 0;
        QTest::newRow("Ctrl+Alt+N") << 1;
        QTest::newRow("Ctrl+Alt+Shift+N") << 2;
        QTest::newRow("a global shortcut") << 3;
        QTest::newRow("closed by the window manager") << 4;
    }
    void closingTheWelcomeWindowMarksItSeenAndOpensANewNote() {
        QFETCH(int, how);
        // With no window open, dismissing stores nothing.
        m_delegate->dismissWelcomeIfNeeded(); // nothing open: nothing happens
        QCoreApplication::processEvents();
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::hasSeenWelcome));

        launch();
        m_env->clock().advance(AppDelegate::welcomeDelayMs);
        // A `QPointer` turns null when the window is deleted, which lets the later check see the
        // deferred deletion.
        QPointer<WelcomeWindow> welcome = m_delegate->welcomeWindow();
        QVERIFY(welcome);
        // A draft is set so that the opened new note can be seen to clear it.
        m_rig->store->setCurrentDraft(QStringLiteral("draft"));
        switch (how) {
        case 0:
            welcome->okayButton()->click();
            break;
        case 1:
            QTest::keyClick(welcome->okayButton(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
            break;
        case 2:
            QTest::keyClick(welcome->okayButton(), Qt::Key_N,
                            Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            break;
        case 3:
            m_delegate->dismissWelcomeIfNeeded();
            break;
        case 4:
            welcome->close();
            break;
        }
        // The delegate drops its pointer at once, and `reopenDefaults` reads the flag back from
        // storage. The window object and the new overlay follow only after events are processed.
        QVERIFY(!m_delegate->welcomeWindow());
        QCOMPARE(m_env->reopenDefaults()->boolValue(SettingsKey::hasSeenWelcome), true);
        QTRY_VERIFY(!welcome);
        QTRY_COMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->store->currentDraft(), QString());

        // Without the window, a plain Ctrl+Alt+N is not swallowed by anyone here any more.
        QVERIFY(m_rig->editor());
        // Typing a plain A into the editor yields "a", so the editor receives keys once the window
        // is gone.
        QTest::keyClick(m_rig->editor(), Qt::Key_A);
        QCOMPARE(m_rig->editor()->toPlainText(), QStringLiteral("a"));
    }

    void reopeningRefocusesAVisibleOverlayOrOpensANewNote() {
        m_env->defaults().setValue(SettingsKey::hasSeenWelcome, true);
        launch();
        // With the overlay hidden, the first reopen opens a new note.
        m_delegate->reopen();
        QTRY_COMPARE(m_rig->starts.size(), 1);
        m_rig->store->setCurrentDraft(QStringLiteral("keep me"));
        // With the overlay visible, a second reopen only activates the window: it builds no page
        // and keeps the draft.
        const int activations = m_rig->windowSystem.activated.size();
        m_delegate->reopen();
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->starts.size(), 1);
        QVERIFY(m_rig->windowSystem.activated.size() > activations);
        QCOMPARE(m_rig->store->currentDraft(), QStringLiteral("keep me"));

        // A second launch without arguments behaves like a reopen: once the overlay is hidden, it
        // opens a new note and clears the draft.
        m_rig->controller->hide();
        m_delegate->handleArguments({}); // a second launch without arguments
        QTRY_COMPARE(m_rig->starts.size(), 2);
        QCOMPARE(m_rig->store->currentDraft(), QString());
    }

    // A URL at launch does not stop the delayed overlay. A later URL argument activates the window
    // exactly once and builds nothing.
    void aBrimwellUrlOnlyBringsBrimwellToTheFront() {
        m_env->defaults().setValue(SettingsKey::hasSeenWelcome, true);
        launch({QStringLiteral("brimwell://auth-callback#access_token=secret")});
        m_env->clock().advance(AppDelegate::overlayDelayMs);
        QTRY_COMPARE(m_rig->starts.size(), 1);
        m_rig->store->setCurrentDraft(QStringLiteral("untouched"));
        const int activations = m_rig->windowSystem.activated.size();
        m_delegate->handleArguments({QStringLiteral("brimwell:open")});
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->windowSystem.activated.size(), activations + 1);
        QCOMPARE(m_rig->store->currentDraft(), QStringLiteral("untouched"));
    }

    // A second delegate is built on the same seams, so it sees the first one's lock. Its hand-over
    // wait is cut to 200 ms.
    void aSecondLaunchHandsOverAndLeavesTheLockAlone() {
        launch();
        const QByteArray lock = readFile(m_delegate->instanceGuard().lockPath());
        {
            AppDelegateDependencies dependencies = seams();
            dependencies.configureGlobalShortcuts = [this] { ++m_shortcutsConfigured; };
            dependencies.handOverTimeoutMs = 200;
            // The inner scope destroys the second delegate before the lock file is compared.
            AppDelegate second(dependencies);
            // The running instance answers on its relay's thread, though its own (this one) is
            // busy with the second launch: the launch hands over and leaves.
            QCOMPARE(second.applicationDidFinishLaunching({}, {}), AppDelegate::LaunchResult::handedOver);
            QCOMPARE(m_shortcutsConfigured, 1); // the second launch stops before anything else
            second.applicationWillTerminate();
        }
        // The lock file still holds the first instance's content after the second launch ends.
        QCOMPARE(readFile(m_delegate->instanceGuard().lockPath()), lock);
        // The reopen reaches the running instance once its thread comes to it.
        QTRY_COMPARE(m_rig->starts.size(), 1);
        // Terminating the running instance removes the lock file.
        m_delegate->applicationWillTerminate();
        QVERIFY(!QFile::exists(m_delegate->instanceGuard().lockPath()));
    }

    // The lock is held by a process that does not answer: the launch gives up with an error
    // instead of running beside it.
    void aLaunchThatNobodyAnswersFails() {
        // A guard in this process holds the default lock, but nothing listens for a hand-over. The
        // second launch therefore waits out its 200 ms and returns `failed`.
        InstanceGuard holder(InstanceGuard::defaultLockPath());
        QCOMPARE(holder.acquire(), InstanceGuard::Outcome::acquired);
        AppDelegateDependencies dependencies = seams();
        dependencies.configureGlobalShortcuts = [this] { ++m_shortcutsConfigured; };
        dependencies.handOverTimeoutMs = 200;
        AppDelegate second(dependencies);
        QCOMPARE(second.applicationDidFinishLaunching({}, {}), AppDelegate::LaunchResult::failed);
        // The count is 0 because `m_delegate` is never launched here, and the failing launch stops
        // before configuring shortcuts.
        QCOMPARE(m_shortcutsConfigured, 0);
        second.applicationWillTerminate();
        QVERIFY(holder.holdsLock());
    }

    // The expected position uses integer division. For example, an available area of 1920×1080 at
    // (0,0) gives (720, 340).
    void centringUsesTheAvailableArea() {
        QWidget window;
        window.resize(480, 400);
        AppDelegate::center(&window);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.pos(),
                 QPoint(area.x() + (area.width() - 480) / 2, area.y() + (area.height() - 400) / 2));
    }

    // It names the capture shortcut in use: the fallback, or the keys recorded instead.
    void theWelcomeWindowNamesTheCaptureShortcut_data() {
        // An empty `recorded` value keeps the fallback shortcut. A non-empty value is parsed and
        // stored under "newNote" before launch.
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("keys");
        QTest::newRow("fallback") << QString() << QStringLiteral("Ctrl+Alt+N");
        QTest::newRow("recorded") << QStringLiteral("Ctrl+Alt+J") << QStringLiteral("Ctrl+Alt+J");
    }
    void theWelcomeWindowNamesTheCaptureShortcut() {
        QFETCH(QString, recorded);
        QFETCH(QString, keys);
        if (!recorded.isEmpty())
            m_rig->services.shortcuts.setShortcut(QStringLiteral("newNote"), *ShortcutStore::fromText(recorded));
        launch();
        m_env->clock().advance(AppDelegate::welcomeDelayMs);
        WelcomeWindow* welcome = m_delegate->welcomeWindow();
        QStringList texts;
        // Labels are collected in `findChildren` order, and the comparison expects the title first
        // and the body second.
        for (const QLabel* label : welcome->findChildren<QLabel*>())
            texts.append(label->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("Welcome to Brimwell"),
                                     QStringLiteral("Press %1 anytime to capture a thought. Your "
                                                    "overlay appears instantly wherever you are.")
                                         .arg(keys)}));
        QCOMPARE(welcome->okayButton()->text(), QStringLiteral("Okay"));
        QCOMPARE(welcome->showAtLaunchBox()->text(), QStringLiteral("Show this window at launch"));

        // The keyboard starts on "Okay", so Return closes the window.
        QTRY_COMPARE(QApplication::focusWidget(), welcome->okayButton());
        // Return on the focused Okay closes the window and opens the new note, as the button click
        // does.
        QTest::keyClick(welcome->okayButton(), Qt::Key_Return);
        QVERIFY(!m_delegate->welcomeWindow());
        QTRY_COMPARE(m_rig->starts.size(), 1);
    }

    // Clicking the box stores `showWelcomeAtLaunch` as true, which
    // `aFirstLaunchShowsTheWelcomeWindowAfterHalfASecond` shows starts false, and the window stays
    // open.
    void theCheckboxOnlyStoresTheChoice() {
        launch();
        m_env->clock().advance(AppDelegate::welcomeDelayMs);
        m_delegate->welcomeWindow()->showAtLaunchBox()->click();
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::showWelcomeAtLaunch), true);
        QVERIFY(m_delegate->welcomeWindow());
    }

private:
    // Builds the delegate used by most tests, with shortcut configuration counted by the test.
    std::unique_ptr<AppDelegate> makeDelegate() {
        AppDelegateDependencies dependencies = seams();
        dependencies.configureGlobalShortcuts = [this] { ++m_shortcutsConfigured; };
        return std::make_unique<AppDelegate>(dependencies);
    }
    // The aggregate takes the environment's defaults, clock and keys and the rig's window system
    // and provider. Its two trailing members are left value-initialised for callers to fill.
    AppDelegateDependencies seams() {
        return {
            m_env->defaults(), m_env->clock(), m_rig->windowSystem, m_env->keys(), m_rig->provider(), {}, {}};
    }
    // An empty process environment keeps the test runner's own variables from forcing the welcome
    // window.
    AppDelegate::LaunchResult launch(const QStringList& arguments = {}) {
        return m_delegate->applicationDidFinishLaunching(arguments, QProcessEnvironment());
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;
    std::unique_ptr<AppDelegate> m_delegate;
    // The number of times any delegate built here configured global shortcuts.
    int m_shortcutsConfigured = 0;
};

// `QTEST_MAIN` creates a `QApplication`, which the welcome window and other widgets need.
QTEST_MAIN(AppDelegateTest)
#include "tst_AppDelegate.moc"
