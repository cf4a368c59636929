/*
 * Tests the shortcuts overlay page against a fake hotkey backend, a real ShortcutStore on the test
 * environment's defaults, a HotkeyManager and a HotkeyPause, all built anew for each test in
 * init(). openPage() then builds the page over those services, and press() drives a row's recorder
 * the way a keyboard user does: focus, Space, then one chord. Recording pauses the backend's
 * global grabs through the connection made in init(). Cleanup tears the page down first and
 * requires the pause to be released before the rest goes in reverse order of creation. Several
 * tests run once per shortcut name through the rows that names() supplies.
 */
#include "FakeHotkeyBackend.h"
#include "FakeOverlayPanel.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Features/Overlay/Shortcuts/ShortcutRecorderRow.h"
#include "Features/Overlay/Shortcuts/ShortcutSectionView.h"
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"
#include "Services/Hotkey/HotkeyManager.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Views/Controls/PageCloseButton.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
// The modifiers the tests use for chords of their own, so that these never match a fallback.
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Tab brings the keyboard to the recorder and Space starts recording, as a keyboard user does.
void startRecording(QWidget* recorder) {
    // QApplication::sendEvent hands the focus event straight to the recorder with a tab reason, so
    // the recorder reacts as it would to keyboard focus, and the Space click that follows starts
    // recording.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(recorder, &focus);
    QTest::keyClick(recorder, Qt::Key_Space);
}

// The voice shortcut's name as a QString, the form the store and the backend's per-name records
// are looked up with.
const QString voiceNote = QLatin1String(ShortcutName::voiceNote);
} // namespace

// Each slot runs between init() and cleanup(), so every test starts with a fresh store, manager,
// backend and pause and has no page until it calls openPage().
class ShortcutsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The HotkeyManager keeps references to the store, the backend and the environment's parts, so
    // these are created first; cleanup() destroys them in the reverse order.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_backend = std::make_unique<FakeHotkeyBackend>();
        m_store = std::make_unique<ShortcutStore>(m_env->defaults());
        m_hotkeys = std::make_unique<HotkeyManager>(HotkeyManager::Dependencies{
            *m_store, *m_backend, m_env->center(), m_env->clock(), m_env->keys()});
        // The pause is made after the manager and connected to the backend, so a
        // pausedChanged(true) from a recorder calls backend->pause() and a false calls resume().
        m_pause = std::make_unique<HotkeyPause>();
        // As the application wires it: a recorder at work lifts the global grabs.
        connect(m_pause.get(), &HotkeyPause::pausedChanged, m_backend.get(),
                [backend = m_backend.get()](bool paused) { paused ? backend->pause() : backend->resume(); });
        // Counts the page's close callbacks; theCloseButtonClosesThePage expects exactly one.
        m_closed = 0;
    }
    // The page goes first because it holds the Services, which refer to the store, the manager and
    // the pause; only then can those be released safely.
    void cleanup() {
        m_page.reset();
        m_services.reset();
        // Every test must end with its recorders stopped, so that no global grab stays lifted once
        // the page is gone.
        QCOMPARE(m_pause->isPaused(), false);
        m_pause.reset();
        m_hotkeys.reset();
        m_store.reset();
        m_backend.reset();
        m_env.reset();
    }

    // One row per shortcut name, each with the letter of its fallback chord.
    void clearingPutsBackTheKeysThePageOpenedWith_data() { names(); }
    // The name gets its own Ctrl+Shift chord before the page opens, so Backspace has stored keys
    // to put back rather than a fallback to give.
    void clearingPutsBackTheKeysThePageOpenedWith() {
        QFETCH(QString, name);
        QFETCH(int, letter);
        const QKeyCombination mine(kCtrlShift, Qt::Key(letter));
        m_store->setShortcut(name, mine);
        openPage();

        // Clearing twice checks that the row rebuilt after the first clear behaves just like the
        // row the page opened with.
        for (int clear = 1; clear <= 2; ++clear) {
            // The spy is made anew on each pass, so each pass expects exactly one rebuild of its
            // own.
            QSignalSpy rebuilt(&m_page->model(), &ShortcutsPageModel::sectionsChanged);
            press(name, Qt::Key_Backspace);
            QCOMPARE(m_store->shortcut(name), mine);
            // The sections are rebuilt on a later turn of the event loop, not during the key
            // handling, hence the wait.
            QTRY_COMPARE(rebuilt.count(), 1);
            // The recorder is looked up again because the rebuild replaced the row that took the
            // Backspace.
            QCOMPARE(recorder(name)->keySequence(), QKeySequence(mine));
        }
    }

    void clearingWithNothingStoredGivesTheFallback_data() { names(); }
    void clearingWithNothingStoredGivesTheFallback() {
        QFETCH(QString, name);
        QFETCH(int, letter);
        openPage();
        // The store has no entry for the name before the clear, so the value that follows is the
        // fallback and not a put-back.
        QCOMPARE(m_store->shortcut(name), std::nullopt);
        press(name, Qt::Key_Backspace);
        // With nothing stored, Backspace writes Ctrl+Alt plus the row's letter; for voiceNote that
        // is Ctrl+Alt+V.
        QCOMPARE(m_store->shortcut(name), QKeyCombination(kCtrlAlt, Qt::Key(letter)));
    }

    void aRecordedClearPutsBackTheLastRecordedKeys() {
        openPage();
        press(QStringLiteral("todo"), Qt::Key_J, kCtrlShift);
        // The same row, before the sections are built anew, and the new row after.
        press(QStringLiteral("todo"), Qt::Key_Backspace);
        QCOMPARE(m_store->shortcut(QStringLiteral("todo")), QKeyCombination(kCtrlShift, Qt::Key_J));
        // Waits for the rebuilt row to exist and show the recorded keys before the second
        // Backspace goes to it.
        QTRY_VERIFY(recorder(QStringLiteral("todo"))->keySequence() == QKeySequence(kCtrlShift | Qt::Key_J));
        press(QStringLiteral("todo"), Qt::Key_Backspace);
        QCOMPARE(m_store->shortcut(QStringLiteral("todo")), QKeyCombination(kCtrlShift, Qt::Key_J));
    }

    void theVoiceShortcutSetsPushToTalkUpOnceWhenRecordedAndTwiceWhenCleared() {
        // configure() makes the first grabs, so the backend already holds the voice key Ctrl+Alt+V
        // before the page opens.
        m_hotkeys->configure();
        openPage();
        // The grab count is measured after configure and opening, so the checks below count only
        // the calls caused by the page.
        const int setUps = m_backend->grabCallsByName.value(voiceNote);

        press(voiceNote, Qt::Key_K, kCtrlAlt);
        QCOMPARE(m_backend->grabCallsByName.value(voiceNote), setUps + 1);
        // Recording has ended, so the pause is released and the backend grabs again.
        QVERIFY(!m_pause->isPaused());
        QCOMPARE(m_backend->grabbed.value(voiceNote), QKeyCombination(kCtrlAlt, Qt::Key_K));
        // The old keys no longer start push-to-talk; the new ones do at once.
        m_backend->press(Qt::Key_V, kCtrlAlt);
        QVERIFY(!m_hotkeys->isVoiceRecording());
        m_backend->releaseKey(Qt::Key_V, kCtrlAlt);
        m_backend->press(Qt::Key_K, kCtrlAlt);
        QVERIFY(m_hotkeys->isVoiceRecording());
        m_backend->releaseKey(Qt::Key_K, kCtrlAlt);
        QVERIFY(!m_hotkeys->isVoiceRecording());

        // press() needs a recorder, and the row is rebuilt after the recording, so the test waits
        // until the new row exists.
        QTRY_VERIFY(recorder(voiceNote));
        press(voiceNote, Qt::Key_Backspace);
        // Clearing adds two grab calls against the one a recording adds, so the count goes from
        // setUps + 1 to setUps + 3.
        QCOMPARE(m_backend->grabCallsByName.value(voiceNote), setUps + 3);
        // The clear puts back the Ctrl+Alt+K recorded in this page, so the store and the backend
        // both keep it.
        QCOMPARE(m_store->shortcut(voiceNote), QKeyCombination(kCtrlAlt, Qt::Key_K));
        QCOMPARE(m_backend->grabbed.value(voiceNote), QKeyCombination(kCtrlAlt, Qt::Key_K));
    }

    // Not taken, and the row says why until recording stops: a chord without Ctrl, Alt or Meta,
    // and one that another action already answers (both would fire on it).
    void aChordThatCannotBeTakenIsRefusedAndTheRowSaysWhy_data() {
        // Each row holds the pressed key, its modifiers and the exact notice text the row must
        // show.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no Ctrl, Alt or Meta") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                              << QStringLiteral("Shift+X needs Ctrl, Alt or Meta with it.");
        QTest::newRow("the to-do list's shortcut")
            << int(Qt::Key_T) << kCtrlAlt
            << QStringLiteral("Ctrl+Alt+T is already used by \u201COpen to-do list\u201D. Press other keys.");
        QTest::newRow("the voice key") << int(Qt::Key_V) << kCtrlAlt
                                       << QStringLiteral("Ctrl+Alt+V is already used by \u201CHold to record "
                                                         "voice-to-text\u201D. Press other keys.");
        // A chord of one of the application's own commands, here Ctrl+Q for quitting, is refused
        // like one held by another shortcut.
        QTest::newRow("one of Brimwell's commands")
            << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("Ctrl+Q is already used by \u201CQuit Brimwell\u201D. Press other keys.");
    }
    void aChordThatCannotBeTakenIsRefusedAndTheRowSaysWhy() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, notice);
        m_hotkeys->configure();
        openPage();
        // A refused chord must not renew the refresh id, so the id from before the keys is kept
        // for comparison.
        const QUuid before = m_page->model().refreshId();
        // The chords are tried on the clipboard history row, whose default is Ctrl+Alt+C as the
        // next checks show.
        const QString name = QLatin1String(ShortcutName::clipboardHistory);
        ShortcutRecorderRow* row = m_page->recorderRow(name);
        // startRecording is used rather than press() because press() requires recording to end,
        // and a refused chord keeps the recorder recording.
        startRecording(row->recorder());
        QTest::keyClick(row->recorder(), Qt::Key(key), modifiers);
        QCOMPARE(m_store->shortcut(name), QKeyCombination(kCtrlAlt, Qt::Key_C));
        // The to-do list keeps its Ctrl+Alt+T, so a refused chord takes nothing from the shortcut
        // that already owns it.
        QCOMPARE(m_store->shortcut(QLatin1String(ShortcutName::todo)), QKeyCombination(kCtrlAlt, Qt::Key_T));
        QCOMPARE(m_page->model().refreshId(), before);
        // The recorder is still recording, so the next key click goes into the same recording
        // without a new focus and Space.
        QVERIFY(row->recorder()->isRecording());
        QVERIFY(!row->noticeLabel()->isHidden());
        QCOMPARE(row->noticeLabel()->text(), notice);

        // Other keys are taken at once, and the line goes.
        QTest::keyClick(row->recorder(), Qt::Key_K, kCtrlAlt);
        // An acceptable chord is stored at once.
        QCOMPARE(m_store->shortcut(name), QKeyCombination(kCtrlAlt, Qt::Key_K));
        QVERIFY(row->noticeLabel()->isHidden());
    }

    // Two names stored on one chord (by hand, or by an older version) both fire: each row says so.
    void twoNamesOnOneChordAreShownOnTheirRows() {
        m_store->setShortcut(QLatin1String(ShortcutName::clipboardHistory),
                             QKeyCombination(kCtrlAlt, Qt::Key_T));
        m_hotkeys->configure();
        openPage();
        const QString todo = QLatin1String(ShortcutName::todo);
        const QString clipboard = QLatin1String(ShortcutName::clipboardHistory);
        // Each row of the clashing pair names the other shortcut's title in its notice.
        QCOMPARE(m_page->recorderRow(clipboard)->noticeLabel()->text(),
                 QStringLiteral("Ctrl+Alt+T is also used by \u201COpen to-do list\u201D. Click it and press "
                                "other keys."));
        QCOMPARE(m_page->recorderRow(todo)->noticeLabel()->text(),
                 QStringLiteral("Ctrl+Alt+T is also used by \u201COpen clipboard history\u201D. Click it and "
                                "press other keys."));
        // Recording Ctrl+Alt+C on one row ends the clash, so both notices go.
        press(clipboard, Qt::Key_C, kCtrlAlt);
        QTRY_VERIFY(m_page->recorderRow(todo) && m_page->recorderRow(todo)->noticeLabel()->isHidden());
        QVERIFY(m_page->recorderRow(clipboard)->noticeLabel()->isHidden());
    }

    // Recording the voice shortcut's own Ctrl+Alt+V is handled as a new chord, with a renewed
    // refresh id, a new grab and a rebuild.
    void recordingTheKeysAlreadySetCountsAsAChange() {
        m_hotkeys->configure();
        openPage();
        ShortcutsPageModel& model = m_page->model();
        QSignalSpy renewed(&model, &ShortcutsPageModel::refreshIdChanged);
        QSignalSpy rebuilt(&model, &ShortcutsPageModel::sectionsChanged);
        const QUuid before = model.refreshId();
        const int setUps = m_backend->grabCallsByName.value(voiceNote);

        press(voiceNote, Qt::Key_V, kCtrlAlt);
        // refreshIdChanged fires once and at once, during the key handling, unlike sectionsChanged
        // below.
        QCOMPARE(renewed.count(), 1);
        QVERIFY(model.refreshId() != before);
        QCOMPARE(m_backend->grabCallsByName.value(voiceNote), setUps + 1);
        // The sections are built anew on the next turn, not under the recorder's key handling.
        QCOMPARE(rebuilt.count(), 0);
        QTRY_COMPARE(rebuilt.count(), 1);
    }

    void everyBadgeFollowsAChange() {
        m_hotkeys->configure();
        m_store->removeShortcut(QStringLiteral("todo"));
        openPage();
        QCOMPARE(badge(QStringLiteral("Overlay (reference)"), 0), QStringLiteral("Ctrl + Alt + N"));
        QCOMPARE(badge(QStringLiteral("Overlay (reference)"), 3), QStringLiteral("\u2014"));
        QCOMPARE(badge(QStringLiteral("To-Do List"), 0), QStringLiteral("\u2014"));

        press(QStringLiteral("clipboardHistory"), Qt::Key_K, kCtrlShift);
        QTRY_COMPARE(badge(QStringLiteral("Overlay (reference)"), 2), QStringLiteral("Ctrl + Shift + K"));
        QCOMPARE(badge(QStringLiteral("Clipboard History"), 0), QStringLiteral("Ctrl + Shift + K"));
        QCOMPARE(badge(QStringLiteral("Overlay (reference)"), 0), QStringLiteral("Ctrl + Alt + N"));
        QCOMPARE(badge(QStringLiteral("To-Do List"), 0), QStringLiteral("\u2014"));

        // Meta alone is enough, as a chord needs Ctrl, Alt or Meta.
        press(QStringLiteral("todo"), Qt::Key_T, Qt::MetaModifier);
        QTRY_COMPARE(badge(QStringLiteral("To-Do List"), 0), QStringLiteral("Meta + T"));
        QCOMPARE(badge(QStringLiteral("Overlay (reference)"), 3), QStringLiteral("Meta + T"));
        // The fixed rows stay as they are, their chords written as the recorded ones are.
        QCOMPARE(badge(QStringLiteral("To-Do List"), 1), QStringLiteral("Return"));
        QCOMPARE(badge(QStringLiteral("Text Editing"), 1), QStringLiteral("Ctrl + Shift + Z"));
    }

    // The recorders write a shortcut as the key caps below them do, in the same face.
    void recordersAndKeyCapsShareOneStyle() {
        // The page is checked after configure so that newNote shows its Ctrl+Alt+N.
        m_hotkeys->configure();
        openPage();
        QCOMPARE(badge(QStringLiteral("Overlay (reference)"), 0), QStringLiteral("Ctrl + Alt + N"));
        ShortcutRecorder* newNote = recorder(QStringLiteral("newNote"));
        // The recorder shows its chord in the badge's own "Ctrl + Alt + N" wording.
        QCOMPARE(newNote->shownText(), badge(QStringLiteral("Overlay (reference)"), 0));
        const QFont cap = ShortcutsPageStyle::badgeFont();
        // The recorder's font matches badgeFont in family, pixel size and weight, the three
        // properties that set how the text looks.
        QCOMPARE(newNote->font().family(), cap.family());
        QCOMPARE(newNote->font().pixelSize(), cap.pixelSize());
        QCOMPARE(newNote->font().weight(), cap.weight());
        press(QStringLiteral("todo"), Qt::Key_J, kCtrlShift);
        // A recorded chord is shown in the same wording once the row is rebuilt.
        QTRY_COMPARE(recorder(QStringLiteral("todo"))->shownText(), QStringLiteral("Ctrl + Shift + J"));
    }

    void aShortcutHeldByAnotherProgramIsShownOnItsRow() {
        const QKeyCombination taken(kCtrlAlt, Qt::Key_N);
        // The fake backend refuses this chord as though another program held it, and newNote's
        // default is exactly Ctrl+Alt+N.
        m_backend->heldElsewhere.insert(taken);
        openPage();
        // configure runs after the page opens, so the notice appears on an open page and is waited
        // for.
        m_hotkeys->configure();
        const QString name = QLatin1String(ShortcutName::newNote);
        ShortcutRecorderRow* row = m_page->recorderRow(name);
        QTRY_VERIFY(!row->noticeLabel()->isHidden());
        QCOMPARE(row->noticeLabel()->text(),
                 QStringLiteral("Ctrl+Alt+N is held by another program. Click it and press other keys."));
        QVERIFY(row->recorder()->isHeldElsewhere());
        // The recorder's tooltip carries the same advice as the notice line.
        QVERIFY(row->recorder()->toolTip().contains(QStringLiteral("press other keys")));
        // Only the row whose chord failed shows a notice.
        QVERIFY(m_page->recorderRow(QStringLiteral("todo"))->noticeLabel()->isHidden());

        // Other keys put it right.
        press(name, Qt::Key_J, kCtrlAlt);
        QTRY_VERIFY(m_page->recorderRow(name) && m_page->recorderRow(name)->noticeLabel()->isHidden());
        QVERIFY(!m_page->recorderRow(name)->recorder()->isHeldElsewhere());
        // The new chord is grabbed by the backend under the same name.
        QCOMPARE(m_backend->grabbed.value(name), QKeyCombination(kCtrlAlt, Qt::Key_J));
    }

    void aShortcutWithNoKeyOnThisKeyboardIsShownOnItsRow() {
        // Keys recorded on another keyboard: neither its layouts nor a US keyboard have the key.
        m_store->setShortcut(QLatin1String(ShortcutName::todo),
                             QKeyCombination(kCtrlAlt, Qt::Key_Udiaeresis));
        m_backend->missingKeys.insert(Qt::Key_Udiaeresis);
        openPage();
        m_hotkeys->configure();
        const QString name = QLatin1String(ShortcutName::todo);
        // configure runs after the page opens, so the notice is waited for.
        QTRY_VERIFY(!m_page->recorderRow(name)->noticeLabel()->isHidden());
        // The notice names the chord with the key's capital letter as its text.
        QCOMPARE(
            m_page->recorderRow(name)->noticeLabel()->text(),
            QStringLiteral("Ctrl+Alt+\u00dc has no key on this keyboard. Click it and press other keys."));
        // The newNote row, whose key exists, shows no notice.
        QVERIFY(m_page->recorderRow(QLatin1String(ShortcutName::newNote))->noticeLabel()->isHidden());

        press(name, Qt::Key_J, kCtrlAlt);
        QTRY_VERIFY(m_page->recorderRow(name) && m_page->recorderRow(name)->noticeLabel()->isHidden());
        QCOMPARE(m_backend->grabbed.value(name), QKeyCombination(kCtrlAlt, Qt::Key_J));
    }

    // The page calls the callback given to it in openPage(), which counts into m_closed.
    void theCloseButtonClosesThePage() {
        openPage();
        QTest::mouseClick(m_page->closeButton(), Qt::LeftButton);
        QCOMPARE(m_closed, 1);
    }

private:
    // Supplies the shared data of the per-name tests: each shortcut name and its fallback letter,
    // taken with Ctrl+Alt.
    void names() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("letter");
        QTest::newRow("newNote") << QStringLiteral("newNote") << int(Qt::Key_N);
        QTest::newRow("voiceNote") << QStringLiteral("voiceNote") << int(Qt::Key_V);
        QTest::newRow("clipboardHistory") << QStringLiteral("clipboardHistory") << int(Qt::Key_C);
        QTest::newRow("todo") << QStringLiteral("todo") << int(Qt::Key_T);
        QTest::newRow("screenshots") << QStringLiteral("screenshots") << int(Qt::Key_S);
    }

    // The Services object is kept in m_services because the page holds onto it, so it must live
    // until cleanup() resets the page first.
    void openPage() {
        m_services = std::make_unique<ShortcutsOverlayView::Services>(
            ShortcutsOverlayView::Services{*m_store, *m_hotkeys, *m_pause});
        m_page = std::make_unique<ShortcutsOverlayView>(
            ShortcutsOverlayView::Dependencies{*m_services, m_panel, m_env->scheme()},
            [this] { ++m_closed; });
    }

    // Returns null while a name has no row, for example before a rebuild has made the new one; the
    // tests that wait for a row rely on this.
    ShortcutRecorder* recorder(const QString& name) const {
        ShortcutRecorderRow* row = m_page->recorderRow(name);
        return row ? row->recorder() : nullptr;
    }

    // Starts the row's recorder and presses the keys, as a user records a shortcut.
    void press(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The recorder must exist before any keys are sent, so a missing row fails here rather
        // than crashing.
        ShortcutRecorder* target = recorder(name);
        QVERIFY(target);
        startRecording(target);
        // Recording has paused the global grabs through the pause, and the backend with them.
        QVERIFY(m_pause->isPaused());
        QTest::keyClick(target, key, modifiers);
        // Only taken chords and Backspace end recording; a refused chord keeps it going and would
        // fail this check, so the refusal test drives the recorder directly.
        QVERIFY(!target->isRecording());
    }

    // Finds the section by its title and returns the keys text of the given row; a row out of
    // range gives the empty keys of a default-constructed entry.
    QString badge(const QString& section, int row) const {
        for (ShortcutSectionView* view : m_page->sections()) {
            if (view->title() == section)
                return view->badgeRows().value(row).keys;
        }
        // A missing section returns a text naming it, so a comparison that fails shows which title
        // was not found.
        return QStringLiteral("no section %1").arg(section);
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeHotkeyBackend> m_backend;
    std::unique_ptr<ShortcutStore> m_store;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<HotkeyPause> m_pause;
    std::unique_ptr<ShortcutsOverlayView::Services> m_services;
    FakeOverlayPanel m_panel;
    std::unique_ptr<ShortcutsOverlayView> m_page;
    // The number of times the page's close callback has run in the current test.
    int m_closed = 0;
};

// QTEST_MAIN creates the application object that the widgets need and runs each private slot
// between init() and cleanup().
QTEST_MAIN(ShortcutsPageTest)
#include "tst_ShortcutsPage.moc"
