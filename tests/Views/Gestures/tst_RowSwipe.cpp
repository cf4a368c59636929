/*
 * Drives a RowSwipe, built on one of SwipeGesture's rule sets and a ManualClock, so its hold timer
 * fires only when a test advances the clock, and checks the signals and state it leaves behind.
 * The play helper turns a short script into press, clock advance, move and release calls. It
 * records every released outcome, whether expandedChanged ever reported true, and the largest
 * absolute offset shown. The row's own offset may then slide back to rest while QTRY macros
 * process events, after the clock has no timer left, and settled marks the end of that slide.
 */
#include "ManualClock.h"

#include "Views/Gestures/RowSwipe.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using Outcome = SwipeGesture::Outcome;

namespace {

// Lets data rows name a rule set; rulesFor turns it into SwipeGesture's matching factory rules.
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

// Needed so QTest::addColumn<Kind> and QFETCH can carry the enum, and the same for Outcome.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(SwipeGesture::Outcome)

// The glue every swipeable row shares: the row follows the pointer, a hold expands it where its
// rules ask for one, the release says what the gesture was, and the row goes back to rest.
class RowSwipeTest : public QObject {
    Q_OBJECT

private:
    // What one script leaves behind, gathered from the swipe's signals while it runs.
    struct Played {
        QList<Outcome> outcomes;
        bool everExpanded = false;
        double largestOffset = 0.0;
    };

    // Plays a script of steps separated by ";", the moves measured from the press:
    //   press | wait MS | move DX DY | release DX DY
    static Played play(const QString& script, ManualClock& clock, RowSwipe& swipe) {
        Played played;
        // The connections below are made with this object as context, so they are dropped when
        // play returns and the lambdas never write to the finished local played.
        QObject context;
        QObject::connect(&swipe, &RowSwipe::released, &context,
                         [&](Outcome outcome) { played.outcomes.append(outcome); });
        QObject::connect(&swipe, &RowSwipe::expandedChanged, &context,
                         [&](bool expanded) { played.everExpanded = played.everExpanded || expanded; });
        // Kept as an absolute value, so a drag to the left reports a positive number: a drag to
        // -49 gives 49.0.
        QObject::connect(&swipe, &RowSwipe::offsetChanged, &context, [&](double offset) {
            played.largestOffset = std::max(played.largestOffset, std::abs(offset));
        });
        // Every press happens here, whatever numbers follow the word, and moves and releases are
        // offsets from it.
        const QPointF start(200, 80);
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
            const QString verb = words.value(0);
            // Built for every step, even where unused; a missing number reads as an empty string
            // and so as 0, which makes a bare release land on the press point.
            const QPointF at = start + QPointF(words.value(1).toDouble(), words.value(2).toDouble());
            if (verb == u"press")
                swipe.press(start);
            else if (verb == u"wait")
                clock.advance(words.value(1).toLongLong());
            else if (verb == u"move")
                swipe.move(at);
            else if (verb == u"release")
                swipe.release(at);
            else
                qFatal("unknown step %s", qPrintable(step));
        }
        return played;
    }

private Q_SLOTS:
    // Each row names a rule set, a script, the one outcome expected, whether the row expanded on
    // the way, and whether it slides back after the release.
    void everyKindOfRow_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("script");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("expands");
        QTest::addColumn<bool>("slidesBack"); // rather than being at rest at once

        // The recent row's threshold is strict at 48: a release at 49 swipes right, one at 48
        // gives no outcome and still slides back from 48.
        QTest::newRow("recent: 49 right")
            << Kind::Recent << "press; move 20 0; move 49 0; release 49 0" << Outcome::Right << false << true;
        QTest::newRow("recent: 48 right springs back")
            << Kind::Recent << "press; move 20 0; move 48 0; release 48 0" << Outcome::None << false << true;
        // These rows never expand, so a still press held for a full second is still a click and
        // leaves the row at rest at once.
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
        // The clipboard's hold lies between these two rows: 390 ms is still a click, 400 ms
        // expands, and that release gives no outcome.
        QTest::newRow("clipboard: click")
            << Kind::Clipboard << "press; wait 390; release 0 0" << Outcome::Tap << false << false;
        QTest::newRow("clipboard: held 0.4 s expands")
            << Kind::Clipboard << "press; wait 400; release 0 0" << Outcome::None << true << false;
        // A screenshot card that is swiped past its threshold is at rest as soon as it is
        // released; only a short drag slides back.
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
    // Whatever the path, one outcome is heard, the press and any expansion are over, and no hold
    // timer is left on the clock.
    void everyKindOfRow() {
        QFETCH(Kind, kind);
        QFETCH(QString, script);
        QFETCH(Outcome, outcome);
        QFETCH(bool, expands);
        QFETCH(bool, slidesBack);

        ManualClock clock;
        RowSwipe swipe(rulesFor(kind), clock);
        // Made before the script runs, so a settled emitted inside release is counted.
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        const Played played = play(script, clock, swipe);

        QCOMPARE(played.outcomes, QList<Outcome>{outcome});
        QCOMPARE(played.everExpanded, expands);
        QVERIFY(!swipe.isPressed());
        QVERIFY(!swipe.isExpanded());
        QCOMPARE(clock.activeTimerCount(), 0);
        // The gesture is back at zero at once; the row's own offset may lag behind while it slides
        // back.
        QCOMPARE(swipe.gesture().offset(), 0.0);
        // A sliding row is still away from zero and has not reported settled; QTRY_COMPARE then
        // processes events until settled fires exactly once.
        if (slidesBack) {
            QVERIFY(swipe.isSettling());
            QVERIFY(swipe.offset() != 0.0);
            QCOMPARE(settled.size(), 0);
            QTRY_COMPARE(settled.size(), 1);
        } else {
            QVERIFY(!swipe.isSettling());
            QCOMPARE(settled.size(), 1);
        }
        // Either way the row ends at rest.
        QCOMPARE(swipe.offset(), 0.0);
    }

    // Press, hold and swipe with the clipboard's rules.
    void pressHoldAndSwipe_data() {
        // Outcomes are written as words and looked up in the named table below.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("expands");
        // The largest absolute offset the row showed; 0 where it never followed the pointer.
        QTest::addColumn<double>("largestOffset");

        QTest::newRow("click at 0.39 s") << "press; wait 390; release 0 0"
                                         << "tap" << false << 0.0;
        // Moves of a few points keep the press alive, so it is still a click.
        QTest::newRow("click with a tremble") << "press; move 3 -4; wait 200; release 5 5"
                                              << "tap" << false << 0.0;
        QTest::newRow("hold 0.4 s expands, release copies nothing") << "press; wait 400; release 0 0"
                                                                    << "none" << true << 0.0;
        QTest::newRow("hold with a tremble") << "press; move 4 4; wait 400; release -5 2"
                                             << "none" << true << 0.0;
        // The clipboard's threshold is strict at 48: 48 only springs back, 49 swipes.
        QTest::newRow("drag 48 left") << "press; move -20 0; move -48 0; release -48 0"
                                      << "none" << false << 48.0;
        QTest::newRow("drag 49 left pins") << "press; move -20 1; move -49 1; release -49 1"
                                           << "left" << false << 49.0;
        QTest::newRow("drag 48 right") << "press; move 48 0; release 48 0"
                                       << "none" << false << 48.0;
        QTest::newRow("drag 49 right saves") << "press; move 30 0; move 49 0; release 49 0"
                                             << "right" << false << 49.0;
        // The row never follows a mostly vertical path, yet the release at 49 across still swipes
        // right, because the release is judged on the horizontal part.
        QTest::newRow("vertical drag ending at 49")
            << "press; move 2 30; move 20 60; move 49 80; release 49 80"
            << "right" << false << 0.0;
        QTest::newRow("vertical drag ending at -49") << "press; move -1 -30; move -49 -90; release -49 -90"
                                                     << "left" << false << 0.0;
        QTest::newRow("mostly vertical, released short") << "press; move 10 40; release 10 40"
                                                         << "none" << false << 0.0;
        // The row went as far as 60, but the release at 30 decides, so nothing happens.
        QTest::newRow("drag back within the threshold") << "press; move -60 0; move -30 0; release -30 0"
                                                        << "none" << false << 60.0;
        // The move to 10 ends the first press and the move back to 2 starts a new one. Only the
        // last 390 ms count toward the hold, so the release is a click even though 990 ms passed
        // in all.
        QTest::newRow("leave and come back is a new press")
            << "press; wait 300; move 10 0; wait 300; move 2 0; wait 390; release 2 0"
            << "tap" << false << 10.0;
        // After the new press at the start point, 400 ms still expands the row.
        QTest::newRow("leave and come back, then hold")
            << "press; wait 300; move 0 10; move 0 0; wait 400; release 0 0"
            << "none" << true << 0.0;
        QTest::newRow("leave and release away") << "press; move 10 0; release 10 0"
                                                << "none" << false << 10.0;
        // Leaving the press stops its hold timer, so the further 500 ms expands nothing.
        QTest::newRow("moving cancels the hold") << "press; wait 200; move -30 0; wait 500; release -30 0"
                                                 << "none" << false << 30.0;
        // Once expanded, the row can still be swiped; the release collapses it, as the checks
        // below require.
        QTest::newRow("expanded, then swiped") << "press; wait 400; move -60 0; release -60 0"
                                               << "left" << true << 60.0;
    }
    void pressHoldAndSwipe() {
        QFETCH(QString, script);
        QFETCH(QString, outcome);
        QFETCH(bool, expands);
        QFETCH(double, largestOffset);

        ManualClock clock;
        RowSwipe swipe(SwipeGesture::clipboardRow(), clock);
        const Played played = play(script, clock, swipe);

        // Maps the words used in the data rows to outcomes.
        const QHash<QString, Outcome> named{{QStringLiteral("none"), Outcome::None},
                                            {QStringLiteral("tap"), Outcome::Tap},
                                            {QStringLiteral("left"), Outcome::Left},
                                            {QStringLiteral("right"), Outcome::Right}};
        QCOMPARE(played.outcomes, QList<Outcome>{named.value(outcome)});
        QCOMPARE(played.everExpanded, expands);
        QCOMPARE(played.largestOffset, largestOffset);
        // Every release leaves the gesture at rest at once, and the row soon after.
        QCOMPARE(swipe.gesture().offset(), 0.0);
        QVERIFY(!swipe.isExpanded());
        QVERIFY(!swipe.isPressed());
        QCOMPARE(clock.activeTimerCount(), 0);
        // Waits for the slide back to finish.
        QTRY_COMPARE(swipe.offset(), 0.0);
    }

    // With the clipboard's 48 threshold, 24 to the left shows the left label at half strength; 96
    // to the right is past the threshold and caps the right label at 1 while the left one goes
    // out.
    void revealOpacityFollowsTheOffset() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::clipboardRow(), clock);
        swipe.press();
        swipe.move({-24, 0});
        QCOMPARE(swipe.leftLabelOpacity(), 0.5);
        QCOMPARE(swipe.rightLabelOpacity(), 0.0);
        swipe.move({96, 0});
        QCOMPARE(swipe.rightLabelOpacity(), 1.0);
        QCOMPARE(swipe.leftLabelOpacity(), 0.0);
    }

    // After cancel the clock has no hold left to fire, so even a second's advance expands nothing.
    void cancelDropsThePendingHold() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::clipboardRow(), clock);
        QSignalSpy expanded(&swipe, &RowSwipe::expandedChanged);
        swipe.press();
        swipe.cancel();
        clock.advance(1000);
        QCOMPARE(expanded.count(), 0);
        QVERIFY(!swipe.isPressed());
    }

    // The owner hears the outcome before the row starts back, and may drop the row right there.
    void theOwnerMayDropTheRowWhenItHearsTheOutcome() {
        // The row is made on the heap so the released handler can delete it; the QPointer turns
        // null once it is gone.
        ManualClock clock;
        auto* swipe = new RowSwipe(SwipeGesture::todoRow(), clock);
        const QPointer<RowSwipe> alive(swipe);
        // Starts true, so the last check passes only if the handler ran and saw the row not yet
        // settling.
        bool settlingWhenHeard = true;
        connect(swipe, &RowSwipe::released, this, [&] {
            settlingWhenHeard = swipe->isSettling();
            delete swipe;
        });
        swipe->press({0, 0});
        swipe->move({60, 0});
        // The outcome still comes back from release although the handler deleted the row during
        // the call.
        QCOMPARE(swipe->release({60, 0}), Outcome::Right);
        QVERIFY(!alive);
        QVERIFY(!settlingWhenHeard);
    }

    // Explorer rules: the threshold is 60 and the labels reach full strength there.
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
        // The release point alone decides: the row showed 30 but was released at 70.
        QCOMPARE(swipe.release(start + QPointF(-70, 0)), SwipeGesture::Outcome::Left);
        QVERIFY(!swipe.isPressed());
        // Returns false while not pressed, and the row does not follow.
        QVERIFY(!swipe.move(start)); // no press: the move is not the swipe's
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(swipe.offset(), 0.0);

        swipe.press(start);
        // 70 is past the 60 threshold, so the right label is at full strength.
        swipe.move(start + QPointF(70, 0));
        QCOMPARE(swipe.rightLabelOpacity(), 1.0);
        QCOMPARE(swipe.release(start + QPointF(70, 0)), SwipeGesture::Outcome::Right);
        QTRY_COMPARE(settled.size(), 2);
    }

    // A release one point from the press is a click, and settled is emitted before release
    // returns.
    void aClickIsATapAndSettlesAtOnce() {
        ManualClock clock;
        RowSwipe swipe(SwipeGesture::recentNoteRow(), clock);
        QSignalSpy settled(&swipe, &RowSwipe::settled);
        swipe.press({10, 10});
        QCOMPARE(swipe.release({11, 10}), SwipeGesture::Outcome::Tap);
        QCOMPARE(settled.size(), 1);
    }

    // A press during the slide back puts the row at zero at once. Processing events then does not
    // emit settled, because the row is pressed again.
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
