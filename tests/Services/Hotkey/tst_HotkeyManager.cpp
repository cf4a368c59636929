/*
 * Drives HotkeyManager through a fake hotkey backend and a test environment, recording each shell
 * callback in m_shell and reading posted messages back from the environment. Before each test,
 * init builds the environment, backend, store and manager in that order. It also installs a shell
 * whose show and hide callbacks flip m_visible, so a test can set m_visible to choose between the
 * hidden and shown overlay paths. Tests call configure before pressing keys, then call
 * processEvents to let queued actions run, since several checks require that nothing happens
 * inside the key callback itself.
 */
#include "FakeHotkeyBackend.h"
#include "TestEnvironment.h"

#include "Services/Hotkey/HotkeyManager.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// Modifier pair of the chords these tests press, e.g. Ctrl+Alt+N for a new note and Ctrl+Alt+V for
// voice.
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Gives the word logged after "show " so expected lists can read "show notes"; the trailing empty
// return covers a value outside the listed cases.
QString pageName(HotkeyManager::Page page) {
    switch (page) {
    case HotkeyManager::Page::notes:
        return QStringLiteral("notes");
    case HotkeyManager::Page::clipboardHistory:
        return QStringLiteral("clipboardHistory");
    case HotkeyManager::Page::todo:
        return QStringLiteral("todo");
    case HotkeyManager::Page::voice:
        return QStringLiteral("voice");
    case HotkeyManager::Page::screenshots:
        return QStringLiteral("screenshots");
    }
    return {};
}
} // namespace

class HotkeyManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function; the manager is handed the store, backend and environment
    // pieces, so those are built first. m_visible and m_shell are reset because the test object
    // lives across test functions.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_backend = std::make_unique<FakeHotkeyBackend>();
        m_store = std::make_unique<ShortcutStore>(m_env->defaults());
        m_manager = std::make_unique<HotkeyManager>(HotkeyManager::Dependencies{
            *m_store, *m_backend, m_env->center(), m_env->clock(), m_env->keys()});
        m_visible = false;
        m_shell.clear();
        // The shell's four callbacks are, in order, a visibility query, show with a page, hide and
        // dismiss welcome; each action appends a word to m_shell so tests compare the exact call
        // sequence.
        m_manager->setShell({
            [this] { return m_visible; },
            [this](HotkeyManager::Page page) {
                m_shell.append(QStringLiteral("show ") + pageName(page));
                m_visible = true;
            },
            [this] {
                m_shell.append(QStringLiteral("hide"));
                m_visible = false;
            },
            [this] { m_shell.append(QStringLiteral("dismissWelcome")); },
        });
    }
    // Destroys in the reverse order of init, so the manager goes before anything it was given.
    void cleanup() {
        m_manager.reset();
        m_store.reset();
        m_backend.reset();
        m_env.reset();
    }

    void configureStoresTheFallbacksOfEmptyNamesAndGrabsThem() {
        const QKeyCombination mine(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T);
        m_store->setShortcut(ShortcutName::todo, mine);
        m_manager->configure();

        for (const QString& name : ShortcutName::all()) {
            const QKeyCombination expected = name == u"todo" ? mine : ShortcutStore::fallback(name);
            QCOMPARE(m_store->shortcut(name), expected);
            QCOMPARE(m_backend->grabbed.value(name), expected);
        }
        auto reopened = m_env->reopenDefaults();
        QCOMPARE(ShortcutStore(*reopened).shortcut(ShortcutName::screenshots),
                 QKeyCombination(kCtrlAlt, Qt::Key_S));
    }

    // Each row gives the key pressed with Ctrl+Alt, whether the overlay is shown, the expected
    // shell calls and the expected posted messages. Every row starts with dismissWelcome. New note
    // toggles visibility, while the other shortcuts show their page when hidden and, when shown,
    // post an overlayOpen message instead of calling the shell.
    void shortcutsActOnTheNextTurnAfterClosingTheWelcome_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("shell");
        QTest::addColumn<QStringList>("posted");
        const QString dismiss = QStringLiteral("dismissWelcome");
        QTest::newRow("new note shows notes")
            << int(Qt::Key_N) << false << QStringList{dismiss, "show notes"} << QStringList{};
        QTest::newRow("new note hides a shown overlay")
            << int(Qt::Key_N) << true << QStringList{dismiss, "hide"} << QStringList{};
        QTest::newRow("clipboard opens its page")
            << int(Qt::Key_C) << false << QStringList{dismiss, "show clipboardHistory"} << QStringList{};
        QTest::newRow("clipboard on a shown overlay")
            << int(Qt::Key_C) << true << QStringList{dismiss} << QStringList{"overlayOpenClipboardHistory"};
        QTest::newRow("todo opens its page")
            << int(Qt::Key_T) << false << QStringList{dismiss, "show todo"} << QStringList{};
        QTest::newRow("todo on a shown overlay")
            << int(Qt::Key_T) << true << QStringList{dismiss} << QStringList{"overlayOpenTodo"};
        QTest::newRow("screenshots opens its page")
            << int(Qt::Key_S) << false << QStringList{dismiss, "show screenshots"} << QStringList{};
        QTest::newRow("screenshots on a shown overlay")
            << int(Qt::Key_S) << true << QStringList{dismiss} << QStringList{"overlayOpenScreenshots"};
    }
    void shortcutsActOnTheNextTurnAfterClosingTheWelcome() {
        QFETCH(int, key);
        QFETCH(bool, visible);
        QFETCH(QStringList, shell);
        QFETCH(QStringList, posted);
        m_manager->configure();
        m_visible = visible;

        m_backend->press(Qt::Key(key), kCtrlAlt);
        m_backend->releaseKey(Qt::Key(key), kCtrlAlt);
        // The shell must still be empty right after the key callback; only processEvents lets the
        // queued action run.
        QVERIFY2(m_shell.isEmpty(), "the action must not run inside the key callback");
        QCoreApplication::processEvents();
        QCOMPARE(m_shell, shell);
        QCOMPARE(m_env->takePosted(), posted);
    }

    // Three presses alternate show, hide, show because the callbacks flip m_visible; the welcome
    // is dismissed on every press.
    void newNoteTogglesAndShowsAFreshOverlayAgain() {
        m_manager->configure();
        for (int i = 0; i < 3; ++i) {
            m_backend->press(Qt::Key_N, kCtrlAlt);
            m_backend->releaseKey(Qt::Key_N, kCtrlAlt);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_shell, (QStringList{"dismissWelcome", "show notes", "dismissWelcome", "hide",
                                       "dismissWelcome", "show notes"}));
    }

    // After configure, changing the new-note shortcut in the store must regrab at once without
    // another configure. The old Ctrl+Alt+N then does nothing, and Meta+Space acts on the press
    // alone, with no release. Removing the shortcut drops its grab.
    void keyDownShortcutsFollowTheStoredKeys() {
        m_manager->configure();
        const QKeyCombination newKeys(Qt::MetaModifier, Qt::Key_Space);
        m_store->setShortcut(ShortcutName::newNote, newKeys);
        QCOMPARE(m_backend->grabbed.value(ShortcutName::newNote), newKeys);

        m_backend->press(Qt::Key_N, kCtrlAlt);
        m_backend->releaseKey(Qt::Key_N, kCtrlAlt);
        QCoreApplication::processEvents();
        QVERIFY(m_shell.isEmpty());

        m_backend->press(Qt::Key_Space, Qt::MetaModifier);
        QCoreApplication::processEvents();
        QCOMPARE(m_shell, (QStringList{"dismissWelcome", "show notes"}));

        m_store->removeShortcut(ShortcutName::newNote);
        QVERIFY(!m_backend->grabbed.contains(ShortcutName::newNote));
    }

    void aShortcutHeldByAnotherProgramIsReportedAndTheRestWork() {
        m_backend->heldElsewhere.insert(QKeyCombination(kCtrlAlt, Qt::Key_N));
        QSignalSpy unavailable(m_manager.get(), &HotkeyManager::shortcutUnavailable);
        m_manager->configure();
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(unavailable.at(0).at(0).toString(), QStringLiteral("newNote"));
        QCOMPARE(m_backend->grabbed.size(), 4);

        m_backend->press(Qt::Key_T, kCtrlAlt);
        QCoreApplication::processEvents();
        QCOMPARE(m_shell, (QStringList{"dismissWelcome", "show todo"}));
    }

    // Recording starts synchronously inside the press callback, while showing the voice page is
    // queued. Five auto-repeat presses add nothing, so exactly one show follows. With the overlay
    // hidden no start is posted, and the stop is posted only after processEvents.
    void pushToTalkOpensTheVoicePageAndStopsOnRelease() {
        m_manager->configure();
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QVERIFY(m_manager->isVoiceRecording());
        for (int i = 0; i < 5; ++i)
            m_backend->press(Qt::Key_V, kCtrlAlt); // auto-repeat
        QVERIFY(m_shell.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(m_shell, (QStringList{"dismissWelcome", "show voice"}));
        QCOMPARE(m_env->takePosted(), QStringList{});

        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());
        QCOMPARE(m_env->takePosted(), QStringList{});
        QCoreApplication::processEvents();
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStop"});
    }

    // With the overlay shown, a press emits voiceKeyPressed and posts voiceRecordingStart instead
    // of showing the voice page; only the welcome is dismissed.
    void pushToTalkOnAShownOverlayPostsStartAndStopsWhenAModifierGoes() {
        m_manager->configure();
        m_visible = true;
        QSignalSpy pressed(m_manager.get(), &HotkeyManager::voiceKeyPressed);
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QCoreApplication::processEvents();
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStart"});
        QCOMPARE(m_shell, QStringList{"dismissWelcome"});

        m_backend->releaseKey(Qt::Key_Alt, kCtrlAlt); // X11: the state before the release
        m_backend->releaseKey(Qt::Key_V, Qt::ControlModifier);
        m_backend->releaseKey(Qt::Key_Control, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Exactly one stop: the Alt release ends the press, and the later V and Ctrl releases
        // pass.
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStop"});
    }

    // Extra Shift and Caps Lock each block a start, so nothing is shown or posted; NumLock is
    // ignored, so the final press starts recording.
    void pushToTalkNeedsExactlyItsModifiers() {
        m_manager->configure();
        m_backend->press(Qt::Key_V, kCtrlAlt | Qt::ShiftModifier);
        m_backend->releaseKey(Qt::Key_V, kCtrlAlt | Qt::ShiftModifier);
        m_backend->press(Qt::Key_V, kCtrlAlt, /*capsLock*/ true);
        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QCoreApplication::processEvents();
        QVERIFY(m_shell.isEmpty());
        QVERIFY(m_env->takePosted().isEmpty());

        m_backend->press(Qt::Key_V, kCtrlAlt, false, /*numLock*/ true);
        QVERIFY(m_manager->isVoiceRecording());
    }

    // While the voice press is active, key events to application widgets are swallowed, so B and
    // Backspace leave "a"; after the release typing works again.
    void keysInTheAppAreSwallowedWhileAPressIsActive() {
        m_manager->configure();
        QLineEdit edit;
        QTest::keyClick(&edit, Qt::Key_A);
        QCOMPARE(edit.text(), QStringLiteral("a"));

        m_backend->press(Qt::Key_V, kCtrlAlt);
        QTest::keyClick(&edit, Qt::Key_B);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("a"));

        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QTest::keyClick(&edit, Qt::Key_C);
        QCOMPARE(edit.text(), QStringLiteral("ac"));
    }

    // A press delivered to a widget inside the app starts recording, and its release may then come
    // through the backend; either way one press posts start then stop. In the reverse case,
    // releasing Ctrl inside the app ends a press begun through the backend.
    void aPressInsideTheAppIsReleasedByTheSystemWideMonitor() {
        m_manager->configure();
        m_visible = true;
        QLineEdit edit;
        QTest::keyPress(&edit, Qt::Key_V, kCtrlAlt);
        QVERIFY(m_manager->isVoiceRecording());
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.text(), QString());

        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());
        QCoreApplication::processEvents();
        QCOMPARE(m_env->takePosted(), (QStringList{"voiceRecordingStart", "voiceRecordingStop"}));

        // And the other way round: let go of Ctrl inside the app.
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QTest::keyRelease(&edit, Qt::Key_Control, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());
    }

    // setupVoiceHotkey during a press ends it and posts a stop. The stale V release afterwards
    // posts nothing, typing is no longer swallowed, and only the new Ctrl+Shift+R chord starts
    // recording.
    void rebuildingDuringAPressEndsIt() {
        m_manager->configure();
        m_visible = true;
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QCoreApplication::processEvents();
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStart"});

        const QKeyCombination newKeys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R);
        m_store->setShortcut(ShortcutName::voiceNote, newKeys);
        m_manager->setupVoiceHotkey();
        QVERIFY(!m_manager->isVoiceRecording());
        QCoreApplication::processEvents();
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStop"});

        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QCoreApplication::processEvents();
        QVERIFY(m_env->takePosted().isEmpty());
        QLineEdit edit;
        QTest::keyClick(&edit, Qt::Key_A);
        QCOMPARE(edit.text(), QStringLiteral("a"));

        QCOMPARE(m_backend->grabbed.value(ShortcutName::voiceNote), newKeys);
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());
        m_backend->press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_manager->isVoiceRecording());
    }

    // A store change to voiceNote takes effect only at setupVoiceHotkey, so Ctrl+Alt+V still
    // records here; after removal, setupVoiceHotkey writes the fallback Ctrl+Alt+V back to the
    // store.
    void theVoiceKeyIsReadOnlyWhenSetUp() {
        m_manager->configure();
        m_store->setShortcut(ShortcutName::voiceNote, QKeyCombination(Qt::MetaModifier, Qt::Key_F9));
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QVERIFY(m_manager->isVoiceRecording());
        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());

        m_store->removeShortcut(ShortcutName::voiceNote);
        m_manager->setupVoiceHotkey();
        QCOMPARE(m_store->shortcut(ShortcutName::voiceNote), QKeyCombination(kCtrlAlt, Qt::Key_V));
    }

    // The press is checked every stuckPressCheckMs on the environment clock. Four periods with V
    // still in keysDown keep recording. Once keysDown is empty, one more period ends the press,
    // posts a stop, stops swallowing keys and leaves no timer running.
    void aStuckPressIsReleased() {
        m_manager->configure();
        m_visible = true;
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QCoreApplication::processEvents();
        m_env->takePosted();

        m_env->clock().advance(HotkeyManager::stuckPressCheckMs * 4);
        QVERIFY2(m_manager->isVoiceRecording(), "a held key is not stuck");

        m_backend->keysDown.clear(); // the release went to a screen locker
        m_env->clock().advance(HotkeyManager::stuckPressCheckMs);
        QVERIFY(!m_manager->isVoiceRecording());
        QCoreApplication::processEvents();
        QCOMPARE(m_env->takePosted(), QStringList{"voiceRecordingStop"});
        QLineEdit edit;
        QTest::keyClick(&edit, Qt::Key_A);
        QCOMPARE(edit.text(), QStringLiteral("a"));
        QCOMPARE(m_env->clock().activeTimerCount(), 0);
    }

    // When the backend cannot report key state, the stuck check must keep the press even after ten
    // periods.
    void anUnknownKeyStateNeverEndsAPress() {
        m_manager->configure();
        m_backend->keyStateKnown = false;
        m_backend->press(Qt::Key_V, kCtrlAlt);
        m_env->clock().advance(HotkeyManager::stuckPressCheckMs * 10);
        QVERIFY(m_manager->isVoiceRecording());
    }

    // Pausing the backend drops every grab, and Ctrl+Alt+V typed into a widget meanwhile must not
    // start recording; resuming grabs all five shortcuts again.
    void aRecorderTakesTheVoiceChordWhileGrabsArePaused() {
        m_manager->configure();
        m_backend->pause();
        QVERIFY(m_backend->grabbed.isEmpty());
        QLineEdit edit;
        QTest::keyPress(&edit, Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_manager->isVoiceRecording());
        m_backend->resume();
        QCOMPARE(m_backend->grabbed.size(), 5);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeHotkeyBackend> m_backend;
    std::unique_ptr<ShortcutStore> m_store;
    std::unique_ptr<HotkeyManager> m_manager;
    // Answer of the shell's visibility query; tests set it to pick a path, and the show and hide
    // callbacks update it.
    bool m_visible = false;
    QStringList m_shell;
};

QTEST_MAIN(HotkeyManagerTest)
#include "tst_HotkeyManager.moc"
