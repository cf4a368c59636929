#include "TestEnvironment.h"

#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The modifiers of both seeded shortcuts and of most chords the tests record.
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Sends the focus event straight to the widget, so the recorder sees the chosen reason without a
// shown, active window and without Qt's focus actually moving.
void sendFocus(QWidget* widget, QEvent::Type type, Qt::FocusReason reason = Qt::OtherFocusReason) {
    QFocusEvent event(type, reason);
    QApplication::sendEvent(widget, &event);
}

// Tab brings the keyboard to the recorder and Space starts recording, as a keyboard user does.
void startRecording(QWidget* recorder) {
    // A Tab focus alone starts no recording (see atRestItIsPressedLikeAButton), so it is the Space
    // press that starts it.
    sendFocus(recorder, QEvent::FocusIn, Qt::TabFocusReason);
    QTest::keyClick(recorder, Qt::Key_Space);
}
} // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<ShortcutStore>(m_env->defaults());
        m_store->setShortcut(ShortcutName::todo, QKeyCombination(kCtrlAlt, Qt::Key_T));
        m_store->setShortcut(ShortcutName::clipboardHistory, QKeyCombination(kCtrlAlt, Qt::Key_C));
        m_recorder = std::make_unique<ShortcutRecorder>(QStringLiteral("todo"), *m_store, m_pause);
        m_changed = std::make_unique<QSignalSpy>(m_recorder.get(), &ShortcutRecorder::shortcutChanged);
    }
    // The spy watches the recorder and the recorder was given the store, so they go in that order.
    // The final check catches a recorder that left hotkeys paused on its way out.
    void cleanup() {
        m_changed.reset();
        m_recorder.reset();
        m_store.reset();
        m_env.reset();
        QCOMPARE(m_pause.isPaused(), false);
    }

    // A change made in the store, not through the recorder, updates the shown keys but emits no
    // shortcutChanged.
    void showsTheStoredShortcutAndFollowsIt() {
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        m_store->setShortcut(ShortcutName::todo, QKeyCombination(Qt::MetaModifier, Qt::Key_D));
        QCOMPARE(m_recorder->keySequence().toString(QKeySequence::NativeText), QStringLiteral("Meta+D"));
        QCOMPARE(m_changed->count(), 0);
    }

    // The keys read as the page's key caps write them, also once the keyboard has left.
    void keepsItsKeysWrittenAsThePageWritesThem() {
        m_recorder->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_recorder.get()));
        const QString written = QStringLiteral("Ctrl + Alt + T");
        QCOMPARE(m_recorder->shownText(), written);
        // Focus arriving and leaving without a key press must neither switch to the prompt nor
        // change how the keys are written.
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        sendFocus(m_recorder.get(), QEvent::FocusOut);
        QCOMPARE(m_recorder->shownText(), written);
    }

    // The keyboard coming to the recorder (Tab, F6, the page giving it back) records nothing; at
    // rest Space and Return start recording as they press a button, and the keys it does not take
    // go on to its page: Escape closes the page, a chord is no shortcut recorded.
    void atRestItIsPressedLikeAButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("records");
        // Default-constructed flags, i.e. no modifier.
        const Qt::KeyboardModifiers none;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << true;
        // Keypad Enter arrives with KeypadModifier, which still counts as a plain press here.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+Alt and a letter") << int(Qt::Key_X) << kCtrlAlt << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << false;
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << false;
    }
    void atRestItIsPressedLikeAButton() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, records);
        // Each of the three reasons is sent in turn; none of them may start a recording by itself.
        for (const Qt::FocusReason reason :
             {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason})
            sendFocus(m_recorder.get(), QEvent::FocusIn, reason);
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!m_pause.isPaused());
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_recorder.get(), &press);
        // An ignored event is what lets Qt pass the key on to the parent page, so refused keys
        // must leave it unaccepted.
        QCOMPARE(press.isAccepted(), records);
        QCOMPARE(m_recorder->isRecording(), records);
        QCOMPARE(m_pause.isPaused(), records);
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));
        // Ends any recording the press started, so cleanup finds the pause released.
        sendFocus(m_recorder.get(), QEvent::FocusOut);
    }

    // A screen reader hears a button named by the page, described by the keys it shows or, while
    // it records, by its prompt; its press action records.
    void aReaderHearsAButtonDescribedByItsKeys() {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(m_recorder.get());
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::PushButton);
        QCOMPARE(button->text(QAccessible::Description), m_recorder->shownText());
        QVERIFY(button->text(QAccessible::Description).contains(u'T'));
        const QString keys = m_recorder->shownText();
        QVERIFY(button->actionInterface());
        // The press action starts recording just as Space does.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(m_recorder->isRecording());
        // While recording, the description switches to the recorder's prompt text.
        QCOMPARE(button->text(QAccessible::Description), ShortcutRecorder::prompt);
        QTest::keyClick(m_recorder.get(), Qt::Key_Escape);
        // Escape restores the description captured before recording started.
        QCOMPARE(button->text(QAccessible::Description), keys);
    }

    // Recording pauses the other hotkeys and leaves the store untouched until a chord arrives;
    // losing focus ends it, lifts the pause, shows the old keys again and emits nothing.
    void pausesEveryOtherTakerOfKeysWhileItRecords() {
        startRecording(m_recorder.get());
        QVERIFY(m_recorder->isRecording());
        QVERIFY(m_pause.isPaused());
        // Recording shows a prompt instead of the keys it may replace.
        QVERIFY(m_recorder->keySequence().isEmpty());
        QCOMPARE(m_recorder->shownText(), QStringLiteral("Type shortcut\u2026"));
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));
        sendFocus(m_recorder.get(), QEvent::FocusOut);
        QVERIFY(!m_pause.isPaused());
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        QCOMPARE(m_changed->count(), 0);
    }

    void storesOneChordWithAModifier() {
        startRecording(m_recorder.get());
        // A bare modifier press must neither end the recording nor be stored; only the following Y
        // completes the chord.
        QTest::keyPress(m_recorder.get(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(m_recorder.get(), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
        const QKeyCombination recorded(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Y);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), recorded);
        QCOMPARE(m_recorder->keySequence(), QKeySequence(recorded));
        QCOMPARE(m_changed->count(), 1);
        // The signal's single argument is an optional chord: the first emission's first argument.
        QCOMPARE(m_changed->at(0).at(0).value<std::optional<QKeyCombination>>(), recorded);

        // The chord ends the recording at once; recording again replaces it rather than making a
        // two-chord sequence.
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!m_pause.isPaused());
        startRecording(m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key_K, kCtrlAlt);
        // QKeySequence::count gives the number of chords, so 1 means the second recording replaced
        // the first.
        QCOMPARE(m_recorder->keySequence().count(), 1);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_K));
    }

    void takesOnlyChordsWithCtrlAltOrMeta_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("accepted");
        // Rows without Ctrl, Alt or Meta (bare, Shift only, keypad) are refused; any row holding
        // one of the three is taken, unless the chord already belongs elsewhere.
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers meta = Qt::MetaModifier;
        QTest::newRow("bare letter") << int(Qt::Key_X) << none << false;
        QTest::newRow("Shift and a letter") << int(Qt::Key_X) << shift << false;
        QTest::newRow("bare function key") << int(Qt::Key_F4) << none << false;
        QTest::newRow("Shift and a function key") << int(Qt::Key_F4) << shift << false;
        QTest::newRow("a keypad digit")
            << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
        QTest::newRow("Ctrl and a letter") << int(Qt::Key_X) << ctrl << true;
        QTest::newRow("Alt and a letter") << int(Qt::Key_X) << alt << true;
        QTest::newRow("Alt and a function key") << int(Qt::Key_F5) << alt << true;
        QTest::newRow("Meta and a letter") << int(Qt::Key_D) << meta << true;
        QTest::newRow("Ctrl+Shift and a letter") << int(Qt::Key_X) << (ctrl | shift) << true;
        QTest::newRow("Alt+Shift and a letter") << int(Qt::Key_X) << (alt | shift) << true;
        QTest::newRow("Meta+Shift and a letter") << int(Qt::Key_X) << (meta | shift) << true;
        QTest::newRow("Ctrl+Alt and a letter") << int(Qt::Key_X) << (ctrl | alt) << true;
        QTest::newRow("Ctrl+Meta and a letter") << int(Qt::Key_B) << (ctrl | meta) << true;
        QTest::newRow("Alt+Meta and a letter") << int(Qt::Key_X) << (alt | meta) << true;
        QTest::newRow("Ctrl+Alt+Shift and a letter") << int(Qt::Key_X) << (ctrl | alt | shift) << true;
        QTest::newRow("Ctrl+Alt+Shift+Meta and a letter")
            << int(Qt::Key_X) << (ctrl | alt | shift | meta) << true;
        // Chords another action answers: both would fire.
        QTest::newRow("another shortcut's chord") << int(Qt::Key_C) << (ctrl | alt) << false;
        // Adding Shift makes a different chord, which nothing else answers.
        QTest::newRow("another shortcut's letter with Shift")
            << int(Qt::Key_C) << (ctrl | alt | shift) << true;
        QTest::newRow("its own chord again") << int(Qt::Key_T) << (ctrl | alt) << true;
        // The row names mark these three as commands' chords; they are refused like another
        // shortcut's.
        QTest::newRow("a command's chord (Quit)") << int(Qt::Key_Q) << ctrl << false;
        QTest::newRow("a command's chord (picture paste)") << int(Qt::Key_V) << (ctrl | meta) << false;
        QTest::newRow("a command's key with Shift (Ctrl+?)") << int(Qt::Key_Slash) << (ctrl | shift) << false;
    }
    void takesOnlyChordsWithCtrlAltOrMeta() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, accepted);
        // A fresh spy per row, so each counts only the single chord typed here.
        QSignalSpy refused(m_recorder.get(), &ShortcutRecorder::chordRefused);
        startRecording(m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key(key), modifiers);
        const QKeyCombination chord(modifiers, Qt::Key(key));
        // Refused: one chordRefused, recording goes on and the store keeps Ctrl+Alt+T. Taken: one
        // shortcutChanged, recording ends, and the store holds exactly the typed chord, e.g.
        // Alt+F5 for the "Alt and a function key" row.
        QCOMPARE(refused.count(), accepted ? 0 : 1);
        QCOMPARE(m_recorder->isRecording(), !accepted);
        QCOMPARE(m_changed->count(), accepted ? 1 : 0);
        QCOMPARE(m_store->shortcut(ShortcutName::todo),
                 accepted ? chord : QKeyCombination(kCtrlAlt, Qt::Key_T));
    }

    // While it records, the recorder holds the keyboard, so chords another program has grabbed
    // for itself reach it; it lets go when recording ends.
    void holdsTheKeyboardWhileItRecords() {
        // Shown and exposed first, since a keyboard grab only takes effect on a visible window.
        m_recorder->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_recorder.get()));
        startRecording(m_recorder.get());
        QCOMPARE(QWidget::keyboardGrabber(), m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key_Y, kCtrlAlt);
        // A recorded chord releases the grab; the two blocks below check Escape and losing focus
        // do too.
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);

        startRecording(m_recorder.get());
        QCOMPARE(QWidget::keyboardGrabber(), m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key_Escape);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);

        startRecording(m_recorder.get());
        sendFocus(m_recorder.get(), QEvent::FocusOut);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    }

    // Escape ends recording with no change and no signal; Backspace ends it by clearing the
    // shortcut, emitting an empty optional and leaving the shown keys empty.
    void escapeCancelsAndBackspaceClears() {
        startRecording(m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key_Escape);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));

        startRecording(m_recorder.get());
        QTest::keyClick(m_recorder.get(), Qt::Key_Backspace);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_changed->count(), 1);
        QCOMPARE(m_changed->at(0).at(0).value<std::optional<QKeyCombination>>(), std::nullopt);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), std::nullopt);
        QVERIFY(m_recorder->keySequence().isEmpty());
    }

    void theClearButtonRemovesTheShortcut() {
        // Called directly, clear has the same effect on the store and emits once.
        m_recorder->clear();
        QCOMPARE(m_store->shortcut(ShortcutName::todo), std::nullopt);
        QCOMPARE(m_changed->count(), 1);
    }

    // A click on the clear button focuses the recorder before the button sees it: it clears the
    // shortcut and starts no recording. Beside the prompt of a recording it clears too.
    void clickingTheClearButtonClears_data() {
        QTest::addColumn<bool>("recording");
        QTest::newRow("at rest") << false;
        QTest::newRow("while recording") << true;
    }
    void clickingTheClearButtonClears() {
        QFETCH(bool, recording);
        // Parenting to a shown page lays the recorder out so its clear button becomes visible.
        QWidget page;
        m_recorder->setParent(&page);
        m_recorder->setGeometry(10, 10, 140, 22);
        page.resize(200, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        QVERIFY(!m_recorder->isRecording());
        if (recording) {
            startRecording(m_recorder.get());
            QVERIFY(m_recorder->isRecording());
        }
        QToolButton* clear = nullptr;
        // Takes a visible tool button among the recorder's children as the clear button.
        for (auto* button : m_recorder->findChildren<QToolButton*>()) {
            if (button->isVisible())
                clear = button;
        }
        QVERIFY2(clear, "the recorder shows no clear button");
        // At rest, the focus a real mouse press gives the recorder is sent first, as the click
        // would deliver it before the button sees it.
        if (!recording) {
            QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(m_recorder.get(), &focus);
        }
        QTest::mouseClick(clear, Qt::LeftButton);
        // Lets any deferred start of recording run, so the check below would see it.
        QCoreApplication::processEvents();
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!m_pause.isPaused());
        QCOMPARE(m_changed->count(), 1);
        QCOMPARE(m_changed->at(0).at(0).value<std::optional<QKeyCombination>>(), std::nullopt);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), std::nullopt);
        // The page deletes its children when it goes out of scope; destroying the recorder first
        // detaches it, so it is not deleted twice.
        m_changed.reset();
        m_recorder.reset();
    }

    // A click elsewhere on the recorder starts recording once the click is in.
    void clickingTheFieldRecords() {
        // A mouse-reason focus starts recording only once the click is in, so the check polls with
        // QTRY_VERIFY.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(m_recorder.get(), &focus);
        QTRY_VERIFY(m_recorder->isRecording());
        QCOMPARE(m_changed->count(), 0);
    }

    // Clicks land on what lies under the pointer: the field that fills the recorder. The first
    // click starts recording once the keyboard has come; after the recording ends (Escape, a chord,
    // Backspace) the recorder keeps the keyboard, and the next click records again.
    void aClickRecordsAgainAfterTheRecordingEnded_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("a chord recorded") << int(Qt::Key_J) << kCtrlAlt;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
    }
    void aClickRecordsAgainAfterTheRecordingEnded() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QWidget page;
        m_recorder->setParent(&page);
        m_recorder->setGeometry(10, 10, 140, 22);
        page.resize(200, 60);
        page.show();
        // Activated so the page really holds focus, which the hasFocus check after each round
        // relies on.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Clicks whatever child lies under the recorder's centre, mapping the point into its
        // coordinates, as a real pointer click would land.
        const auto click = [this] {
            const QPoint centre = m_recorder->rect().center();
            QWidget* under = m_recorder->childAt(centre);
            QWidget* target = under ? under : m_recorder.get();
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_recorder.get(), centre));
        };
        click();
        QTRY_VERIFY(m_recorder->isRecording());
        // Two rounds show that recording restarts repeatedly, not only once after the first click.
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(m_recorder.get(), Qt::Key(key), modifiers);
            QVERIFY(!m_recorder->isRecording());
            // The recorder keeps focus after recording ends, so the next click brings no new
            // FocusIn; the click itself must restart recording.
            QVERIFY(m_recorder->hasFocus());
            click();
            QTRY_VERIFY2(m_recorder->isRecording(), qPrintable(QStringLiteral("round %1").arg(round + 1)));
            QVERIFY(m_pause.isPaused());
        }
        // Ends the last recording so the pause is lifted before the recorder is destroyed ahead of
        // the page.
        QTest::keyClick(m_recorder.get(), Qt::Key_Escape);
        m_changed.reset();
        m_recorder.reset();
    }

    void aRecorderDestroyedWhileRecordingGivesTheGrabsBack() {
        startRecording(m_recorder.get());
        QVERIFY(m_pause.isPaused());
        // Destroying the recorder mid-recording must give the pause back by itself.
        m_recorder.reset();
        QVERIFY(!m_pause.isPaused());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Declared before the store and recorder, so it is destroyed after them and outlives any
    // recorder given it.
    HotkeyPause m_pause;
    std::unique_ptr<ShortcutStore> m_store;
    std::unique_ptr<ShortcutRecorder> m_recorder;
    std::unique_ptr<QSignalSpy> m_changed;
};

QTEST_MAIN(ShortcutRecorderTest)
#include "tst_ShortcutRecorder.moc"
