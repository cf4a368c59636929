/*
 * Drives ToastModel with the test environment's manual clock. Each toast is raised with a duration
 * in milliseconds, and its visibility is read after exact clock advances. The tests pin down three
 * things: a toast hides at its deadline, raising it again while shown does not move that deadline,
 * and each kind of toast keeps its own deadline.
 */
#include "TestEnvironment.h"

#include "Features/Overlay/Chrome/ToastModel.h"

#include <QtTest>

class ToastModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void toastHidesAfterItsTime();
    void laterRaiseDoesNotCancelEarlierHide();
    void toastsAreIndependent();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void ToastModelTest::toastHidesAfterItsTime() {
    ToastModel toasts(m_env->clock());
    toasts.show(ToastModel::Toast::saved, ToastModel::savedDurationMs);
    QVERIFY(toasts.isSavedVisible());
    // Still shown at 1499 ms and hidden at 1500, so the saved duration ends exactly on its
    // millisecond.
    m_env->clock().advance(1499);
    QVERIFY(toasts.isSavedVisible());
    m_env->clock().advance(1);
    QVERIFY(!toasts.isSavedVisible());
}

void ToastModelTest::laterRaiseDoesNotCancelEarlierHide() {
    ToastModel toasts(m_env->clock());
    toasts.show(ToastModel::Toast::saved, 1500);
    m_env->clock().advance(1000);
    toasts.show(ToastModel::Toast::saved, 1500);
    m_env->clock().advance(500);
    QVERIFY(!toasts.isSavedVisible()); // up for only 0.5 s after the second save
    m_env->clock().advance(1000);
    QVERIFY(!toasts.isSavedVisible());
}

void ToastModelTest::toastsAreIndependent() {
    ToastModel toasts(m_env->clock());
    QSignalSpy changes(&toasts, &ToastModel::visibilityChanged);
    toasts.show(ToastModel::Toast::copied, ToastModel::copiedByButtonDurationMs);
    toasts.show(ToastModel::Toast::deleted, ToastModel::deletedDurationMs);
    // Copied and deleted were raised together; pinned starts 500 ms later.
    m_env->clock().advance(500);
    toasts.show(ToastModel::Toast::pinned, ToastModel::pinnedDurationMs);
    QVERIFY(toasts.isCopiedVisible() && toasts.isDeletedVisible() && toasts.isPinnedVisible());
    m_env->clock().advance(500);
    QVERIFY(!toasts.isCopiedVisible() && !toasts.isDeletedVisible() && toasts.isPinnedVisible());
    m_env->clock().advance(500);
    QVERIFY(!toasts.isPinnedVisible());
    QVERIFY(!toasts.isSavedVisible() && !toasts.isAutosaveNoticeVisible());
    // Three toasts, each shown once and hidden once, make six changes. The checks above show that
    // copied and deleted end by 1000 ms and that pinned lasts more than 500 ms but no more than
    // 1000.
    QCOMPARE(changes.count(), 6);
}

QTEST_GUILESS_MAIN(ToastModelTest)
#include "tst_ToastModel.moc"
