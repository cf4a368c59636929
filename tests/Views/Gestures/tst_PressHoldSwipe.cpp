/*
 * Drives a press, hold and swipe gesture through scripted steps with a manual clock, so that hold
 * timers fire only when the script advances time. play wires the gesture's signals into a record
 * of the outcome, the number of outcomes, whether the gesture ever expanded and the largest offset
 * shown. It then runs each step in order. The data rows pin the thresholds: a release at 390 ms is
 * a tap, while a hold of 400 ms expands. A 48-pixel drag does nothing, but 49 pixels swipes. After
 * every gesture the test checks that the row is back at rest with no timer left.
 */
#include "ManualClock.h"

#include "Views/Gestures/PressHoldSwipe.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

// Each gesture is a script of steps separated by ";":
//   press | wait MS | move DX DY | release DX DY
class tst_PressHoldSwipe : public QObject {
    Q_OBJECT

private:
    // outcome keeps the last swipe or tap seen, and outcomes counts them, so a gesture that
    // reports twice can be caught.
    struct Played {
        QString outcome = QStringLiteral("none");
        int outcomes = 0;
        bool everExpanded = false;
        // Absolute value, so drags to either side compare as positive pixels.
        double largestOffset = 0.0;
    };

    static Played play(const QString& script, ManualClock& clock, PressHoldSwipe& gesture) {
        Played played;
        QObject::connect(&gesture, &PressHoldSwipe::tapped,
                         [&] { played.outcome = "tap", ++played.outcomes; });
        QObject::connect(&gesture, &PressHoldSwipe::swipedLeft,
                         [&] { played.outcome = "left", ++played.outcomes; });
        QObject::connect(&gesture, &PressHoldSwipe::swipedRight,
                         [&] { played.outcome = "right", ++played.outcomes; });
        QObject::connect(&gesture, &PressHoldSwipe::expandedChanged,
                         [&](bool expanded) { played.everExpanded = played.everExpanded || expanded; });
        QObject::connect(&gesture, &PressHoldSwipe::offsetChanged, [&](double offset) {
            played.largestOffset = std::max(played.largestOffset, std::abs(offset));
        });
        // Steps are split on ";" and words on spaces, both skipping empties, so extra spaces are
        // harmless. Missing words read as 0.
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
            const QString verb = words.value(0);
            const QPointF at(words.value(1).toDouble(), words.value(2).toDouble());
            if (verb == u"press")
                gesture.press();
            else if (verb == u"wait")
                clock.advance(words.value(1).toLongLong());
            else if (verb == u"move")
                gesture.move(at);
            else if (verb == u"release")
                gesture.release(at);
            else
                qFatal("unknown step %s", qPrintable(step));
        }
        return played;
    }

private Q_SLOTS:
    // The expects column is whether the gesture ever expanded, and largestOffset is the largest
    // sideways shift it showed. Vertical drags show no offset, yet their release point still
    // decides the swipe.
    void gestures_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("expands");
        QTest::addColumn<double>("largestOffset");

        QTest::newRow("click at 0.39 s") << "press; wait 390; release 0 0"
                                         << "tap" << false << 0.0;
        QTest::newRow("click with a tremble") << "press; move 3 -4; wait 200; release 5 5"
                                              << "tap" << false << 0.0;
        QTest::newRow("hold 0.4 s expands, release copies nothing") << "press; wait 400; release 0 0"
                                                                    << "none" << true << 0.0;
        QTest::newRow("hold with a tremble") << "press; move 4 4; wait 400; release -5 2"
                                             << "none" << true << 0.0;
        QTest::newRow("drag 48 left") << "press; move -20 0; move -48 0; release -48 0"
                                      << "none" << false << 48.0;
        QTest::newRow("drag 49 left pins") << "press; move -20 1; move -49 1; release -49 1"
                                           << "left" << false << 49.0;
        QTest::newRow("drag 48 right") << "press; move 48 0; release 48 0"
                                       << "none" << false << 48.0;
        QTest::newRow("drag 49 right saves") << "press; move 30 0; move 49 0; release 49 0"
                                             << "right" << false << 49.0;
        QTest::newRow("vertical drag ending at 49")
            << "press; move 2 30; move 20 60; move 49 80; release 49 80"
            << "right" << false << 0.0;
        QTest::newRow("vertical drag ending at -49") << "press; move -1 -30; move -49 -90; release -49 -90"
                                                     << "left" << false << 0.0;
        QTest::newRow("mostly vertical, released short") << "press; move 10 40; release 10 40"
                                                         << "none" << false << 0.0;
        QTest::newRow("drag back within the threshold") << "press; move -60 0; move -30 0; release -30 0"
                                                        << "none" << false << 60.0;
        // Moving out to 10 and back to 2 starts a new press, so 390 ms after coming back is still
        // a tap, even though 990 ms passed in all.
        QTest::newRow("leave and come back is a new press")
            << "press; wait 300; move 10 0; wait 300; move 2 0; wait 390; release 2 0"
            << "tap" << false << 10.0;
        QTest::newRow("leave and come back, then hold")
            << "press; wait 300; move 0 10; move 0 0; wait 400; release 0 0"
            << "none" << true << 0.0;
        QTest::newRow("leave and release away") << "press; move 10 0; release 10 0"
                                                << "none" << false << 10.0;
        // A 30-pixel move cancels the pending hold, so waiting 500 ms after it expands nothing.
        QTest::newRow("moving cancels the hold") << "press; wait 200; move -30 0; wait 500; release -30 0"
                                                 << "none" << false << 30.0;
        QTest::newRow("expanded, then swiped") << "press; wait 400; move -60 0; release -60 0"
                                               << "left" << true << 60.0;
    }

    void gestures() {
        QFETCH(QString, script);
        QFETCH(QString, outcome);
        QFETCH(bool, expands);
        QFETCH(double, largestOffset);

        ManualClock clock;
        PressHoldSwipe gesture(clock);
        const Played played = play(script, clock, gesture);

        QCOMPARE(played.outcome, outcome);
        // A gesture may report at most one tap or swipe.
        QVERIFY(played.outcomes <= 1);
        QCOMPARE(played.everExpanded, expands);
        QCOMPARE(played.largestOffset, largestOffset);
        // Every release leaves the row at rest.
        QCOMPARE(gesture.offset(), 0.0);
        QVERIFY(!gesture.isExpanded());
        QVERIFY(!gesture.isPressed());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    // The test expects half opacity on the left at 24 pixels left, and full opacity on the right
    // at 96 pixels right, with the side opposite the drag at zero.
    void revealOpacityFollowsTheOffset() {
        ManualClock clock;
        PressHoldSwipe gesture(clock);
        gesture.press();
        gesture.move({-24, 0});
        QCOMPARE(gesture.leftRevealOpacity(), 0.5);
        QCOMPARE(gesture.rightRevealOpacity(), 0.0);
        gesture.move({96, 0});
        QCOMPARE(gesture.rightRevealOpacity(), 1.0);
        QCOMPARE(gesture.leftRevealOpacity(), 0.0);
    }

    void cancelDropsThePendingHold() {
        ManualClock clock;
        PressHoldSwipe gesture(clock);
        QSignalSpy expanded(&gesture, &PressHoldSwipe::expandedChanged);
        gesture.press();
        // Cancel must stop the hold timer, so advancing a full second afterwards fires no
        // expansion.
        gesture.cancel();
        clock.advance(1000);
        QCOMPARE(expanded.count(), 0);
        QVERIFY(!gesture.isPressed());
    }
};

QTEST_GUILESS_MAIN(tst_PressHoldSwipe)
#include "tst_PressHoldSwipe.moc"
