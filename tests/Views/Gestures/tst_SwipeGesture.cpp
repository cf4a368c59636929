/*
 * Tests SwipeGesture alone, as a state machine fed explicit Timestamps rather than a clock. press
 * and move return a Step that tells the caller to start or stop the hold timer or to collapse.
 * release returns a Release with the outcome and a collapse flag. The tests call holdElapsed where
 * a real timer would fire. The table test moves each rule set along a path, then checks the offset
 * shown before the release and the release's outcome. Other tests check label strength, the mostly
 * vertical test, holds, slow releases, pressing anew and moves without a press.
 */
#include "Views/Gestures/SwipeGesture.h"

#include <QTest>

using Outcome = SwipeGesture::Outcome;

Q_DECLARE_METATYPE(SwipeGesture::Outcome)

namespace {

// InclusiveTodo is the to-do rules with an inclusive comparison, so a release exactly on the
// threshold counts.
enum class Kind { Todo, Recent, Explorer, Clipboard, Screenshot, InclusiveTodo };

SwipeGesture::Rules rulesFor(Kind kind) {
    switch (kind) {
    case Kind::Todo:
        return SwipeGesture::todoRow();
    case Kind::Recent:
        return SwipeGesture::recentNoteRow();
    case Kind::Explorer:
        return SwipeGesture::explorerRow();
    case Kind::Clipboard:
        return SwipeGesture::clipboardRow();
    case Kind::Screenshot:
        return SwipeGesture::screenshotCard();
    // Braces give the local rules a scope of their own inside the case.
    case Kind::InclusiveTodo: {
        SwipeGesture::Rules rules = SwipeGesture::todoRow();
        rules.comparison = SwipeGesture::Comparison::Inclusive;
        return rules;
    }
    }
    return {};
}

// A fixed base time; each step is timed by adding seconds to it.
const Timestamp t0(700000000.0);

} // namespace

Q_DECLARE_METATYPE(Kind)

class SwipeGestureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A drag moves along the given points (from where the pointer went down) and is released at
    // the last one, quickly.
    void dragsAndReleases_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<double>("offsetBeforeRelease");
        QTest::addColumn<Outcome>("outcome");

        using P = QList<QPointF>;
        // To-do rows: 30 pt before a drag, 50 pt strict, the horizontal part must be more than
        // twice the vertical one, while following and at release.
        QTest::newRow("todo 29,0 is no drag") << Kind::Todo << P{{29, 0}} << 0.0 << Outcome::Tap;
        // 40 is past the 30 needed to start a drag but not past 50, so the row follows and the
        // release gives nothing.
        QTest::newRow("todo 40,0 slides back") << Kind::Todo << P{{40, 0}} << 40.0 << Outcome::None;
        // Under strict comparison exactly 50 is not enough; the inclusive row at 50 swipes.
        QTest::newRow("todo 50,0 exactly") << Kind::Todo << P{{50, 0}} << 50.0 << Outcome::None;
        QTest::newRow("todo 51,0") << Kind::Todo << P{{51, 0}} << 51.0 << Outcome::Right;
        // 60 is more than twice 20, so the row follows; 60 against 35 is not more than 70, so the
        // row does not follow and the release is refused too.
        QTest::newRow("todo 60,20") << Kind::Todo << P{{60, 20}} << 60.0 << Outcome::Right;
        QTest::newRow("todo 60,35") << Kind::Todo << P{{60, 35}} << 0.0 << Outcome::None;
        // The refused second point leaves the 40 shown from the first one in place.
        QTest::newRow("todo 60,35 keeps earlier offset")
            << Kind::Todo << P{{40, 0}, {60, 35}} << 40.0 << Outcome::None;
        QTest::newRow("todo -60,0") << Kind::Todo << P{{-60, 0}} << -60.0 << Outcome::Left;
        QTest::newRow("todo inclusive 50,0") << Kind::InclusiveTodo << P{{50, 0}} << 50.0 << Outcome::Right;

        // Recent-note rows: 3 pt, 48 pt strict; the release looks at the horizontal part alone.
        QTest::newRow("recent 2,0 is a click") << Kind::Recent << P{{2, 0}} << 0.0 << Outcome::Tap;
        QTest::newRow("recent 48,0") << Kind::Recent << P{{48, 0}} << 48.0 << Outcome::None;
        QTest::newRow("recent 49,0") << Kind::Recent << P{{49, 0}} << 49.0 << Outcome::Right;
        QTest::newRow("recent -49,0") << Kind::Recent << P{{-49, 0}} << -49.0 << Outcome::Left;
        // The row never follows these steep points, yet 60 across at release swipes, since recent
        // rows judge the release on the horizontal part alone.
        QTest::newRow("recent steep 60,100")
            << Kind::Recent << P{{10, 20}, {60, 100}} << 0.0 << Outcome::Right;

        // Explorer rows: 10 pt, 60 pt strict, the card follows whatever the vertical movement.
        QTest::newRow("explorer 9,0 is a click") << Kind::Explorer << P{{9, 0}} << 0.0 << Outcome::Tap;
        // 10 across already starts the drag, 9 does not, and 40 down does not stop the row from
        // following.
        QTest::newRow("explorer vertical 10,40") << Kind::Explorer << P{{10, 40}} << 10.0 << Outcome::None;
        QTest::newRow("explorer 60,0") << Kind::Explorer << P{{60, 0}} << 60.0 << Outcome::None;
        QTest::newRow("explorer 61,0") << Kind::Explorer << P{{61, 0}} << 61.0 << Outcome::Right;
        QTest::newRow("explorer -61,0") << Kind::Explorer << P{{-61, 0}} << -61.0 << Outcome::Left;

        // Clipboard rows and screenshot cards: press at once, 48 pt strict whatever dy.
        QTest::newRow("clipboard quick click") << Kind::Clipboard << P{{1, 1}} << 0.0 << Outcome::Tap;
        QTest::newRow("clipboard 48,0") << Kind::Clipboard << P{{48, 0}} << 48.0 << Outcome::None;
        QTest::newRow("clipboard -49,0") << Kind::Clipboard << P{{-49, 0}} << -49.0 << Outcome::Left;
        // The mostly vertical path is not followed, but the release at 60 across still swipes
        // right.
        QTest::newRow("clipboard vertical 60,100")
            << Kind::Clipboard << P{{60, 100}} << 0.0 << Outcome::Right;
        // 10 across, 40 down: not followed, and 10 is far short of 48, so nothing happens.
        QTest::newRow("screenshot 10 down, 40 side")
            << Kind::Screenshot << P{{10, 40}} << 0.0 << Outcome::None;
        // Moving 10 leaves the press and shows 10. Coming back to 4 starts a new press, and the
        // offset stays at 10 until the release turns it into a click.
        QTest::newRow("screenshot back within 5 pt presses anew")
            << Kind::Screenshot << P{{10, 0}, {4, 0}} << 10.0 << Outcome::Tap;
        QTest::newRow("screenshot 49,0") << Kind::Screenshot << P{{49, 0}} << 49.0 << Outcome::Right;
    }
    // Every move comes at 0.05 s and the release at 0.1 s; after any release the offset is zero
    // and nothing is pressed.
    void dragsAndReleases() {
        QFETCH(Kind, kind);
        QFETCH(QList<QPointF>, path);
        QFETCH(double, offsetBeforeRelease);
        QFETCH(Outcome, outcome);

        SwipeGesture gesture(rulesFor(kind));
        gesture.press(t0);
        for (const QPointF& point : path)
            gesture.move(point, t0.addSeconds(0.05));
        QCOMPARE(gesture.offset(), offsetBeforeRelease);
        const SwipeGesture::Release release = gesture.release(path.last(), t0.addSeconds(0.1));
        QCOMPARE(release.outcome, outcome);
        QCOMPARE(gesture.offset(), 0.0);
        QVERIFY(!gesture.isPressed());
    }

    // A label's strength is the offset over the threshold, capped at 1: 24 of 48 gives 0.5, 90
    // gives 1, and the screenshot's 30 of 48 gives 0.625.
    void labelOpacities_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::newRow("recent -24") << Kind::Recent << -24.0 << 0.5 << 0.0;
        QTest::newRow("recent -48") << Kind::Recent << -48.0 << 1.0 << 0.0;
        QTest::newRow("recent -90") << Kind::Recent << -90.0 << 1.0 << 0.0;
        QTest::newRow("explorer -30") << Kind::Explorer << -30.0 << 0.5 << 0.0;
        QTest::newRow("screenshot 30") << Kind::Screenshot << 30.0 << 0.0 << 0.625;
    }
    void labelOpacities() {
        QFETCH(Kind, kind);
        QFETCH(double, dx);
        QFETCH(double, left);
        QFETCH(double, right);
        SwipeGesture gesture(rulesFor(kind));
        gesture.press(t0);
        gesture.move({dx, 0}, t0);
        QCOMPARE(gesture.leftLabelOpacity(), left);
        QCOMPARE(gesture.rightLabelOpacity(), right);
    }

    // Steep pairs count in either sign; equal parts, as at 30 and 30, are not mostly vertical.
    void mostlyVertical() {
        QVERIFY(SwipeGesture::isMostlyVertical({3, 30}));
        QVERIFY(SwipeGesture::isMostlyVertical({-3, -30}));
        QVERIFY(!SwipeGesture::isMostlyVertical({30, 30}));
        QVERIFY(!SwipeGesture::isMostlyVertical({40, 5}));
    }

    // The press asks for the hold timer; a small tremble does not ask again. holdElapsed then
    // expands the row, and the release collapses it with no outcome.
    void holdExpandsAndReleaseCollapsesWithoutTap() {
        SwipeGesture gesture(SwipeGesture::clipboardRow());
        const SwipeGesture::Step pressed = gesture.press(t0);
        QVERIFY(pressed.startHoldTimer);
        QVERIFY(gesture.move({2, -3}, t0.addSeconds(0.2)).startHoldTimer == false);
        QVERIFY(gesture.holdElapsed());
        QVERIFY(gesture.isExpanded());
        const SwipeGesture::Release release = gesture.release({2, -3}, t0.addSeconds(0.6));
        QCOMPARE(release.outcome, Outcome::None);
        QVERIFY(release.collapse);
        QVERIFY(!gesture.isExpanded());
    }

    // With no hold timer fired, the release time alone decides: 0.45 s after the press is no
    // click, 0.35 s is.
    void slowReleaseIsNoClick() {
        SwipeGesture gesture(SwipeGesture::screenshotCard());
        gesture.press(t0);
        QCOMPARE(gesture.release({0, 0}, t0.addSeconds(0.45)).outcome, Outcome::None);
        gesture.press(t0);
        QCOMPARE(gesture.release({0, 0}, t0.addSeconds(0.35)).outcome, Outcome::Tap);
    }

    // Leaving the press stops the timer, collapses the expanded row and drops the pending press.
    // Coming back within reach starts a new press, and its release 0.3 s later is a click although
    // 1.3 s passed since the first press.
    void movingAwayCancelsThePressAndComingBackStartsANewOne() {
        SwipeGesture gesture(SwipeGesture::clipboardRow());
        gesture.press(t0);
        QVERIFY(gesture.holdElapsed());
        const SwipeGesture::Step away = gesture.move({10, 0}, t0.addSeconds(0.5));
        QVERIFY(away.stopHoldTimer);
        QVERIFY(away.collapse);
        QVERIFY(!gesture.hasPendingPress());
        QVERIFY(!gesture.holdElapsed());
        QCOMPARE(gesture.offset(), 10.0);

        const SwipeGesture::Step back = gesture.move({4, 1}, t0.addSeconds(1.0));
        QVERIFY(back.startHoldTimer);
        QVERIFY(gesture.hasPendingPress());
        QCOMPARE(gesture.release({4, 1}, t0.addSeconds(1.3)).outcome, Outcome::Tap);
    }

    // Leaving the press but releasing short of 48 gives neither a click nor a swipe.
    void movedAwayAndReleasedWithinThresholdDoesNothing() {
        SwipeGesture gesture(SwipeGesture::clipboardRow());
        gesture.press(t0);
        gesture.move({30, 0}, t0.addSeconds(0.1));
        QCOMPARE(gesture.release({30, 0}, t0.addSeconds(0.2)).outcome, Outcome::None);
    }

    // An expanded row released at 70 across with no move between swipes left and asks to collapse.
    void aSwipeWhileExpandedCollapses() {
        SwipeGesture gesture(SwipeGesture::clipboardRow());
        gesture.press(t0);
        gesture.holdElapsed();
        const SwipeGesture::Release release = gesture.release({-70, 0}, t0.addSeconds(0.8));
        QCOMPARE(release.outcome, Outcome::Left);
        QVERIFY(release.collapse);
    }

    // Without a press, a move shows nothing and a release gives no outcome.
    void movesWithoutPressAreIgnored() {
        SwipeGesture gesture(SwipeGesture::todoRow());
        gesture.move({80, 0}, t0);
        QCOMPARE(gesture.offset(), 0.0);
        QCOMPARE(gesture.release({80, 0}, t0).outcome, Outcome::None);
    }
};

QTEST_GUILESS_MAIN(SwipeGestureTest)
#include "tst_SwipeGesture.moc"
