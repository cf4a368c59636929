#include "ManualClock.h"

#include "Views/Gestures/RowSwipe.h"

#include <QSignalSpy>
#include <QTest>

// The glue the note lists share: the row follows the pointer, the release says what the swipe
// was, and the row springs back to rest afterwards.
class RowSwipeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSwipePastTheThresholdPinsOrDeletesAndSpringsBack() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::explorerRow(), clock);
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        const QPointF start(100, 50);

        swipe.press(start);
        QVERIFY(swipe.move(start + QPointF(-30, 0)));
        QCOMPARE(swipe.offset(), -30.0);
        QCOMPARE(swipe.pinLabelOpacity(), 0.5); // half the explorer's 60 px
        QCOMPARE(swipe.deleteLabelOpacity(), 0.0);
        QCOMPARE(swipe.release(start + QPointF(-70, 0)), SwipeGesture::Outcome::Left);
        QVERIFY(!swipe.isPressed());
        QVERIFY(!swipe.move(start)); // no press: the move is not the swipe's
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(swipe.offset(), 0.0);

        swipe.press(start);
        swipe.move(start + QPointF(70, 0));
        QCOMPARE(swipe.deleteLabelOpacity(), 1.0);
        QCOMPARE(swipe.release(start + QPointF(70, 0)), SwipeGesture::Outcome::Right);
        QTRY_COMPARE(settled.size(), 2);
    }

    void aClickIsATapAndSettlesAtOnce() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::recentNoteRow(), clock);
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        swipe.press({10, 10});
        QCOMPARE(swipe.release({11, 10}), SwipeGesture::Outcome::Tap);
        QCOMPARE(settled.size(), 1);
    }

    void aNewPressStopsTheSpringBackAndStartsFromRest() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::explorerRow(), clock);
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        swipe.press({0, 0});
        swipe.move({40, 0});
        QCOMPARE(swipe.release({40, 0}), SwipeGesture::Outcome::None);
        swipe.press({0, 0});
        QCOMPARE(swipe.offset(), 0.0);
        QVERIFY(swipe.isPressed());
        QCoreApplication::processEvents();
        QCOMPARE(settled.size(), 0); // still pressed: not at rest after a release
    }
};

QTEST_MAIN(RowSwipeTest)
#include "tst_RowSwipe.moc"
