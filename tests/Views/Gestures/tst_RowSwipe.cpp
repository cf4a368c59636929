#include "ManualClock.h"

#include "Views/Gestures/RowSwipe.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Outcome = SwipeGesture::Outcome;

namespace {

enum class Kind { Recent, Explorer, Todo, Clipboard, Screenshot };

SwipeGesture::Rules rulesFor(Kind kind) {
    switch (kind) {
    case Kind::Recent:
        return SwipeGesture::recentNoteRow();
    case Kind::Explorer:
        return SwipeGesture::explorerRow();
    case Kind::Todo:
        return SwipeGesture::todoRow();
    case Kind::Clipboard:
        return SwipeGesture::clipboardRow();
    case Kind::Screenshot:
        return SwipeGesture::screenshotCard();
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(SwipeGesture::Outcome)

// The glue every swipeable row shares: the row follows the pointer, a hold expands it where its
// rules ask for one, the release says what the gesture was, and the row goes back to rest.
class RowSwipeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each gesture is a script of steps separated by ";", the moves measured from the press:
    //   press | wait MS | move DX DY | release DX DY
    void everyKindOfRow_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("script");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("expands");
        QTest::addColumn<bool>("slidesBack"); // rather than being at rest at once

        QTest::newRow("recent: 49 right")
            << Kind::Recent << "press; move 20 0; move 49 0; release 49 0" << Outcome::Right << false << true;
        QTest::newRow("recent: 48 right springs back")
            << Kind::Recent << "press; move 20 0; move 48 0; release 48 0" << Outcome::None << false << true;
        QTest::newRow("recent: held still is a click")
            << Kind::Recent << "press; wait 1000; release 1 0" << Outcome::Tap << false << false;
        QTest::newRow("explorer: 61 left") << Kind::Explorer << "press; move -30 0; move -61 0; release -61 0"
                                           << Outcome::Left << false << true;
        QTest::newRow("explorer: 60 left springs back")
            << Kind::Explorer << "press; move -30 0; move -60 0; release -60 0" << Outcome::None << false
            << true;
        QTest::newRow("todo: 51 right")
            << Kind::Todo << "press; move 40 0; move 51 0; release 51 0" << Outcome::Right << false << true;
        QTest::newRow("todo: 50 right slides back")
            << Kind::Todo << "press; move 40 0; move 50 0; release 50 0" << Outcome::None << false << true;
        QTest::newRow("todo: held still is a click")
            << Kind::Todo << "press; wait 1000; release 0 0" << Outcome::Tap << false << false;
        QTest::newRow("clipboard: 49 left")
            << Kind::Clipboard << "press; move -20 0; move -49 0; release -49 0" << Outcome::Left << false
            << true;
        QTest::newRow("clipboard: 48 right springs back")
            << Kind::Clipboard << "press; move 20 0; move 48 0; release 48 0" << Outcome::None << false
            << true;
        QTest::newRow("clipboard: click")
            << Kind::Clipboard << "press; wait 390; release 0 0" << Outcome::Tap << false << false;
        QTest::newRow("clipboard: held 0.4 s expands")
            << Kind::Clipboard << "press; wait 400; release 0 0" << Outcome::None << true << false;
        QTest::newRow("screenshot: 49 right, at rest at once")
            << Kind::Screenshot << "press; move 20 0; move 49 0; release 49 0" << Outcome::Right << false
            << false;
        QTest::newRow("screenshot: -49 left, at rest at once")
            << Kind::Screenshot << "press; move -49 0; release -49 0" << Outcome::Left << false << false;
        QTest::newRow("screenshot: 48 right springs back")
            << Kind::Screenshot << "press; move 48 0; release 48 0" << Outcome::None << false << true;
        QTest::newRow("screenshot: held 0.4 s expands")
            << Kind::Screenshot << "press; wait 400; release 0 0" << Outcome::None << true << false;
    }
    void everyKindOfRow() {
        QFETCH(Kind, kind);
        QFETCH(QString, script);
        QFETCH(Outcome, outcome);
        QFETCH(bool, expands);
        QFETCH(bool, slidesBack);

        ManualClock clock;
        RowSwipe swipe(rulesFor(kind), clock);
        QList<Outcome> released;
        bool everExpanded = false;
        connect(&swipe, &RowSwipe::released, this, [&](Outcome each) { released.append(each); });
        connect(&swipe, &RowSwipe::expandedChanged, this,
                [&](bool expanded) { everExpanded = everExpanded || expanded; });
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        const QPointF start(200, 80);
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
            const QString verb = words.value(0);
            const QPointF at = start + QPointF(words.value(1).toDouble(), words.value(2).toDouble());
            if (verb == u"press")
                swipe.press(start);
            else if (verb == u"wait")
                clock.advance(words.value(1).toLongLong());
            else if (verb == u"move")
                QVERIFY(swipe.move(at));
            else if (verb == u"release")
                QCOMPARE(swipe.release(at), outcome);
            else
                QFAIL(qPrintable(step));
        }

        QCOMPARE(released, QList<Outcome>{outcome});
        QCOMPARE(everExpanded, expands);
        QVERIFY(!swipe.isPressed());
        QVERIFY(!swipe.isExpanded());
        QCOMPARE(clock.activeTimerCount(), 0);
        QCOMPARE(swipe.gesture().offset(), 0.0);
        if (slidesBack) {
            QVERIFY(swipe.isSettling());
            QVERIFY(swipe.offset() != 0.0);
            QCOMPARE(settled.size(), 0);
            QTRY_COMPARE(settled.size(), 1);
        } else {
            QVERIFY(!swipe.isSettling());
            QCOMPARE(settled.size(), 1);
        }
        QCOMPARE(swipe.offset(), 0.0);
    }

    // The owner hears the outcome before the row starts back, and may drop the row right there.
    void theOwnerMayDropTheRowWhenItHearsTheOutcome() {
        ManualClock clock;
        auto* swipe = new RowSwipe(SwipeGesture::todoRow(), clock);
        const QPointer<RowSwipe> alive(swipe);
        bool settlingWhenHeard = true;
        connect(swipe, &RowSwipe::released, this, [&] {
            settlingWhenHeard = swipe->isSettling();
            delete swipe;
        });
        swipe->press({0, 0});
        swipe->move({60, 0});
        QCOMPARE(swipe->release({60, 0}), Outcome::Right);
        QVERIFY(!alive);
        QVERIFY(!settlingWhenHeard);
    }

    void aSwipePastTheThresholdPinsOrDeletesAndSpringsBack() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::explorerRow(), clock);
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        const QPointF start(100, 50);

        swipe.press(start);
        QVERIFY(swipe.move(start + QPointF(-30, 0)));
        QCOMPARE(swipe.offset(), -30.0);
        QCOMPARE(swipe.leftLabelOpacity(), 0.5); // half the explorer's 60 px
        QCOMPARE(swipe.rightLabelOpacity(), 0.0);
        QCOMPARE(swipe.release(start + QPointF(-70, 0)), SwipeGesture::Outcome::Left);
        QVERIFY(!swipe.isPressed());
        QVERIFY(!swipe.move(start)); // no press: the move is not the swipe's
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(swipe.offset(), 0.0);

        swipe.press(start);
        swipe.move(start + QPointF(70, 0));
        QCOMPARE(swipe.rightLabelOpacity(), 1.0);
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
