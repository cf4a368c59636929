#include "TestEnvironment.h"

#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

void sendFocus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::OtherFocusReason);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<ShortcutStore>(m_env->defaults());
        m_store->setShortcut(ShortcutName::todo, QKeyCombination(kCtrlAlt, Qt::Key_T));
        m_recorder = std::make_unique<ShortcutRecorder>(QStringLiteral("todo"), *m_store, m_pause);
        m_changed = std::make_unique<QSignalSpy>(m_recorder.get(), &ShortcutRecorder::shortcutChanged);
    }
    void cleanup() {
        m_changed.reset();
        m_recorder.reset();
        m_store.reset();
        m_env.reset();
        QCOMPARE(m_pause.isPaused(), false);
    }

    void showsTheStoredShortcutAndFollowsIt() {
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        m_store->setShortcut(ShortcutName::todo, QKeyCombination(Qt::MetaModifier, Qt::Key_D));
        QCOMPARE(m_recorder->keySequence().toString(QKeySequence::NativeText), QStringLiteral("Meta+D"));
        QCOMPARE(m_changed->count(), 0);
    }

    void pausesEveryOtherTakerOfKeysWhileItRecords() {
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QVERIFY(m_recorder->isRecording());
        QVERIFY(m_pause.isPaused());
        // Recording shows the edit's prompt instead of the keys it may replace.
        QVERIFY(m_recorder->keySequence().isEmpty());
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));
        sendFocus(m_recorder.get(), QEvent::FocusOut);
        QVERIFY(!m_pause.isPaused());
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        QCOMPARE(m_changed->count(), 0);
    }

    void storesOneChordWithAModifier() {
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QTest::keyPress(m_recorder.get(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(m_recorder.get(), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
        const QKeyCombination recorded(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Y);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), recorded);
        QCOMPARE(m_recorder->keySequence(), QKeySequence(recorded));
        QCOMPARE(m_changed->count(), 1);
        QCOMPARE(m_changed->at(0).at(0).value<std::optional<QKeyCombination>>(), recorded);

        // The chord ends the recording at once; recording again replaces it rather than making a
        // two-chord sequence.
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!m_pause.isPaused());
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QTest::keyClick(m_recorder.get(), Qt::Key_K, kCtrlAlt);
        QCOMPARE(m_recorder->keySequence().count(), 1);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_K));
    }

    void refusesChordsWithoutCtrlAltOrMeta_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("bare letter") << int(Qt::Key_X) << Qt::KeyboardModifiers();
        QTest::newRow("Shift and a letter") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("bare function key") << int(Qt::Key_F4) << Qt::KeyboardModifiers();
    }
    void refusesChordsWithoutCtrlAltOrMeta() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QSignalSpy refused(m_recorder.get(), &ShortcutRecorder::chordRefused);
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QTest::keyClick(m_recorder.get(), Qt::Key(key), modifiers);
        QCOMPARE(refused.count(), 1);
        QVERIFY(m_recorder->isRecording());
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));
    }

    void escapeCancelsAndBackspaceClears() {
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QTest::keyClick(m_recorder.get(), Qt::Key_Escape);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_recorder->keySequence(), QKeySequence(QKeyCombination(kCtrlAlt, Qt::Key_T)));
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), QKeyCombination(kCtrlAlt, Qt::Key_T));

        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QTest::keyClick(m_recorder.get(), Qt::Key_Backspace);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_changed->count(), 1);
        QCOMPARE(m_changed->at(0).at(0).value<std::optional<QKeyCombination>>(), std::nullopt);
        QCOMPARE(m_store->shortcut(ShortcutName::todo), std::nullopt);
        QVERIFY(m_recorder->keySequence().isEmpty());
    }

    void theClearButtonRemovesTheShortcut() {
        m_recorder->clear();
        QCOMPARE(m_store->shortcut(ShortcutName::todo), std::nullopt);
        QCOMPARE(m_changed->count(), 1);
    }

    void aRecorderDestroyedWhileRecordingGivesTheGrabsBack() {
        sendFocus(m_recorder.get(), QEvent::FocusIn);
        QVERIFY(m_pause.isPaused());
        m_recorder.reset();
        QVERIFY(!m_pause.isPaused());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    HotkeyPause m_pause;
    std::unique_ptr<ShortcutStore> m_store;
    std::unique_ptr<ShortcutRecorder> m_recorder;
    std::unique_ptr<QSignalSpy> m_changed;
};

QTEST_MAIN(ShortcutRecorderTest)
#include "tst_ShortcutRecorder.moc"
