/*
 * Tests ToolbarModel, which keeps the toolbar's lock and hint switches in step with stored
 * settings, and HoverHint, which shows a hint only after the pointer rests. Both read time from
 * the environment's manual clock, so double-click windows and resting times are reached by
 * advancing it. init registers the default settings before each test, and with them the lock
 * starts pinned and hints start on.
 */
#include "TestEnvironment.h"

#include "Features/Overlay/Chrome/HoverHint.h"
#include "Features/Overlay/Chrome/ToolbarModel.h"
#include "Platform/SettingsKeys.h"

#include <QSignalSpy>
#include <QTest>

class ToolbarModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
    }
    void cleanup() { m_env.reset(); }

    void lockControlFlipsTheStoredSetting() {
        ToolbarModel model(m_env->defaults(), m_env->clock());
        QSignalSpy changed(&model, &ToolbarModel::lockedChanged);
        QVERIFY(model.isLocked());
        QCOMPARE(model.accessibilityValue(), QStringLiteral("Pinned"));
        model.toggleLock();
        QVERIFY(!model.isLocked());
        QCOMPARE(model.accessibilityValue(), QStringLiteral("Not pinned"));
        // Reopening the defaults reads back what was stored, so this proves the toggle was written
        // and not only held in the model.
        QVERIFY(m_env->reopenDefaults()->containsStored(SettingsKey::toolbarLocked));
        QCOMPARE(m_env->reopenDefaults()->boolValue(SettingsKey::toolbarLocked, true), false);
        QCOMPARE(changed.count(), 1);
        // Ctrl+L elsewhere writes the same setting; the toolbar follows it.
        m_env->defaults().setValue(SettingsKey::toolbarLocked, true);
        // A write made straight to the defaults reaches the model as a second change signal.
        QCOMPARE(changed.count(), 2);
        QVERIFY(model.isLocked());
    }

    void doubleClickOnTheRowTogglesTheLockOnce() {
        ToolbarModel model(m_env->defaults(), m_env->clock());
        QSignalSpy changed(&model, &ToolbarModel::lockedChanged);
        // A first click only begins a pair and toggles nothing.
        QVERIFY(!model.rowClicked(QPointF(50, 10)));
        m_env->clock().advance(320);
        // A second click 320 ms later and 10 px off on each axis completes the pair and unlocks.
        QVERIFY(model.rowClicked(QPointF(60, 20)));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!model.isLocked());
        QCOMPARE(model.accessibilityValue(), QStringLiteral("Not pinned"));
        // The next click begins a new pair.
        m_env->clock().advance(100);
        QVERIFY(!model.rowClicked(QPointF(60, 20)));
        m_env->clock().advance(330);
        // Once a pair completes, the next click starts afresh. A gap of 330 ms is too long to
        // pair, while 320 ms was short enough.
        QVERIFY(!model.rowClicked(QPointF(60, 20)));
        QCOMPARE(changed.count(), 1);
    }

    void hintsFollowTheirSetting() {
        ToolbarModel model(m_env->defaults(), m_env->clock());
        QSignalSpy changed(&model, &ToolbarModel::hintsEnabledChanged);
        QVERIFY(model.hintsEnabled());
        m_env->defaults().setValue(SettingsKey::showToolbarHints, false);
        QVERIFY(!model.hintsEnabled());
        QCOMPARE(changed.count(), 1);
    }

    void hintShowsAfterTheRestingTime() {
        HoverHint hint(m_env->clock());
        QSignalSpy shown(&hint, &HoverHint::shownChanged);
        hint.pointerEntered();
        // The resting time is 200 ms: nothing is shown at 199 ms, and the hint is shown at 200.
        m_env->clock().advance(199);
        QVERIFY(!hint.isShown());
        m_env->clock().advance(1);
        QVERIFY(hint.isShown());
        hint.pointerLeft();
        QVERIFY(!hint.isShown());
        // One change for showing and one for hiding.
        QCOMPARE(shown.count(), 2);
    }

    void passingOverQuicklyShowsNothing() {
        HoverHint first(m_env->clock());
        HoverHint second(m_env->clock());
        first.pointerEntered();
        m_env->clock().advance(120);
        first.pointerLeft();
        second.pointerEntered();
        m_env->clock().advance(150);
        // Each HoverHint runs its own wait, so 150 ms over the second hint is not enough either.
        second.pointerLeft();
        first.pointerEntered();
        m_env->clock().advance(150);
        // Re-entering started the wait afresh.
        QVERIFY(!first.isShown());
        // 150 + 50 = 200 ms after re-entering, so the 120 ms of the first pass counted for
        // nothing.
        m_env->clock().advance(50);
        QVERIFY(first.isShown());
        QVERIFY(!second.isShown());
    }

    void switchedOffHintsNeverShow() {
        HoverHint hint(m_env->clock());
        hint.pointerEntered();
        m_env->clock().advance(250);
        QVERIFY(hint.isShown());
        // Disabling hides a shown hint at once and keeps later ones hidden, even after a fresh
        // enter and 1000 ms.
        hint.setEnabled(false);
        QVERIFY(!hint.isShown());
        hint.pointerLeft();
        hint.pointerEntered();
        m_env->clock().advance(1000);
        QVERIFY(!hint.isShown());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(ToolbarModelTest)
#include "tst_ToolbarModel.moc"
