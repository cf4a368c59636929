/*
 * Checks how widgets enter and leave with an animation: TransitionEffect paints one widget
 * somewhere between a starting Look and its rest, and WidgetTransition drives that effect over
 * time or fades a snapshot of a widget that is leaving. Each test builds a fresh Scene, runs a
 * transition, and reads the result from grabbed window pixels, graphics effects, QLabel snapshots
 * or paint counts. Tests that wait for the end poll with QTRY_ so the event loop can run the
 * animation frames.
 */
#include "Views/Animation/TransitionEffect.h"
#include "Views/Animation/WidgetTransition.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Look = WidgetTransition::Look;

// QTest::addColumn<Look> and QFETCH need Look registered as a metatype, or the data rows will not
// compile.
Q_DECLARE_METATYPE(Look)

namespace {

// Kept short so that each QTRY_ wait for a transition to finish returns quickly.
constexpr int durationMs = 60;
// As the rows below use it, the first value is the starting opacity, the second the scale, and the
// point an offset measured in widget sizes.
const Look fade{0.0, 1.0, {}};
const Look fromLeft{0.0, 1.0, QPointF(-1.0, 0.0)};

// A window with a red square in the middle of a white field, and a text field for the keyboard.
struct Scene {
    Scene() {
        window.resize(300, 200);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        square = new QWidget(&window);
        square->setGeometry(100, 50, 100, 100);
        square->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, Qt::red);
        square->setPalette(palette);
        field = new QLineEdit(square);
        field->setGeometry(10, 10, 80, 24);
        window.show();
    }
    // Looks for pure red with some tolerance. The point is scaled by the grabbed image's device
    // pixel ratio, so widget coordinates work on high-density screens too.
    bool isRed(QPoint point) {
        const QImage image = window.grab().toImage();
        const QColor colour = image.pixelColor(point * image.devicePixelRatio());
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    }
    // findChildren searches recursively, but the only QLabel in the scene is a snapshot left by
    // leave(), so this counts live snapshots.
    QList<QLabel*> snapshots() const { return window.findChildren<QLabel*>(); }

    QWidget window;
    QWidget* square = nullptr;
    QLineEdit* field = nullptr;
};

// Returns null when the widget has no effect or has a different kind of effect.
TransitionEffect* effectOf(QWidget* widget) {
    return qobject_cast<TransitionEffect*>(widget->graphicsEffect());
}

} // namespace

class WidgetTransitionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void effectPaintsTheWayBetweenTheLooks_data();
    void effectPaintsTheWayBetweenTheLooks();
    void enteringWidgetIsLiveAtOnceAndEndsAtRest();
    void framesRepaintOnlyTheWidgetsWay();
    void leavingWidgetFadesFromASnapshot();
    void aNewTransitionTakesOverTheRunningOne();
    void widgetsThatCannotAnimateJustSwitch();
};

void WidgetTransitionTest::effectPaintsTheWayBetweenTheLooks_data() {
    QTest::addColumn<Look>("look");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("red");

    QTest::newRow("rest") << fade << 1.0 << QPoint(150, 100) << true;
    QTest::newRow("faded out") << fade << 0.0 << QPoint(150, 100) << false;
    // At 0.95 opacity over white, green is about 255 × 0.05 ≈ 13, which is still under the 60
    // limit, so the square still counts as red.
    QTest::newRow("mostly faded in") << fade << 0.95 << QPoint(150, 100) << true;
    QTest::newRow("moved out to the left")
        << Look{1.0, 1.0, QPointF(-1.0, 0.0)} << 0.0 << QPoint(50, 100) << true;
    QTest::newRow("left its place") << Look{1.0, 1.0, QPointF(-1.0, 0.0)} << 0.0 << QPoint(150, 100) << false;
    // At progress 0.5 the square is moved down by half a height, 50 px, from y 50–150 to 100–200.
    // y = 60 is then white and y = 190 is red.
    QTest::newRow("half way down") << Look{1.0, 1.0, QPointF(0.0, 1.0)} << 0.5 << QPoint(150, 60) << false;
    QTest::newRow("half way down, lower")
        << Look{1.0, 1.0, QPointF(0.0, 1.0)} << 0.5 << QPoint(150, 190) << true;
    // At half scale about the centre the square spans 125–175, so (110, 60) falls outside it.
    QTest::newRow("shrunk about the centre") << Look{1.0, 0.5, {}} << 0.0 << QPoint(110, 60) << false;
    QTest::newRow("shrunk, centre kept") << Look{1.0, 0.5, {}} << 0.0 << QPoint(150, 100) << true;
    // At 1.2 scale the square spans 90–210, so x = 95, which lies outside its own geometry, is
    // painted red.
    QTest::newRow("grown past its edge") << Look{1.0, 1.2, {}} << 0.0 << QPoint(95, 100) << true;
}

void WidgetTransitionTest::effectPaintsTheWayBetweenTheLooks() {
    QFETCH(Look, look);
    QFETCH(double, progress);
    QFETCH(QPoint, point);
    QFETCH(bool, red);
    Scene scene;
    // The progress is set before the effect is installed, so the first paint already shows the
    // chosen step.
    auto* effect = new TransitionEffect(look, scene.square);
    effect->setProgress(progress);
    scene.square->setGraphicsEffect(effect);
    QCOMPARE(scene.isRed(point), red);
}

void WidgetTransitionTest::enteringWidgetIsLiveAtOnceAndEndsAtRest() {
    Scene scene;
    const QRect rest = scene.square->geometry();
    WidgetTransition transition;
    transition.enter(scene.square, fromLeft, durationMs, QEasingCurve::InOutQuad);
    QVERIFY(transition.isRunning());
    // A QPointer, so the check below can see that the effect was deleted when the transition
    // ended.
    QPointer<TransitionEffect> effect = effectOf(scene.square);
    QVERIFY(effect);
    QVERIFY(effect->opacity() < 1.0);
    // Only the painting is on its way: the widget is in place and takes keys already.
    QCOMPARE(scene.square->geometry(), rest);
    // Typing lands in the field during the animation. This shows that enter() moves only the
    // painting, not the widget or its focus.
    scene.field->setFocus();
    QTest::keyClicks(scene.field, QStringLiteral("now"));
    QCOMPARE(scene.field->text(), QStringLiteral("now"));

    QTRY_VERIFY(!transition.isRunning());
    QVERIFY(!effect); // the widget is drawn plainly again
    QCOMPARE(scene.square->graphicsEffect(), nullptr);
    QCOMPARE(scene.square->geometry(), rest);
    QVERIFY(scene.isRed(QPoint(150, 100)));
}

// Under a translucent panel whatever is repainted is painted down to the glass: a frame repaints the
// way the widget travels and nothing beside it.
void WidgetTransitionTest::framesRepaintOnlyTheWidgetsWay() {
    Scene scene;
    auto* aside = new QWidget(&scene.window);
    aside->setGeometry(220, 10, 60, 30);
    aside->show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } asidePaints, windowPaints;
    aside->installEventFilter(&asidePaints);
    scene.window.installEventFilter(&windowPaints);
    // Flushes the pending paints from showing the window before the counters are reset, so only
    // paints caused by the transition are counted.
    QCoreApplication::processEvents();
    asidePaints.count = 0;
    windowPaints.count = 0;

    // Long enough for several frames on a busy machine.
    WidgetTransition transition;
    // 240 ms gives several frames, which the count > 2 check below depends on.
    transition.enter(scene.square, fromLeft, 4 * durationMs, QEasingCurve::InOutQuad);
    QTRY_VERIFY(!transition.isRunning());
    // The window painted the square's way frame by frame, and never the widget beside it.
    QVERIFY2(windowPaints.count > 2, qPrintable(QString::number(windowPaints.count)));
    QCOMPARE(asidePaints.count, 0);
    QVERIFY(scene.isRed(QPoint(150, 100)));
}

void WidgetTransitionTest::leavingWidgetFadesFromASnapshot() {
    Scene scene;
    WidgetTransition transition;
    transition.leave(scene.square, fade, durationMs, QEasingCurve::OutCubic);
    scene.square->hide(); // the caller switches at once
    // The snapshot exists right after leave(), before any frame has run, so the hidden widget
    // still appears on screen.
    QCOMPARE(scene.snapshots().size(), 1);
    QLabel* snapshot = scene.snapshots().constFirst();
    QCOMPARE(snapshot->geometry(), scene.square->geometry());
    QVERIFY(snapshot->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(scene.isRed(QPoint(150, 100))); // still drawn as it was
    QTRY_VERIFY(!transition.isRunning());
    QTRY_VERIFY(scene.snapshots().isEmpty());
    // Once the snapshot is gone, the hidden square leaves only the white window behind.
    QVERIFY(!scene.isRed(QPoint(150, 100)));

    // A widget that paints no background of its own leaves a see-through picture, so the panel's
    // glass shows behind it and not a box of the window colour.
    auto* clear = new QWidget(&scene.window);
    clear->setGeometry(0, 0, 60, 60);
    auto* dot = new QWidget(clear);
    dot->setGeometry(0, 0, 10, 10);
    dot->setAutoFillBackground(true);
    dot->setPalette(scene.square->palette());
    clear->show();
    transition.leave(clear, fade, durationMs, QEasingCurve::OutCubic);
    QCOMPARE(scene.snapshots().size(), 1);
    const QImage picture = scene.snapshots().constFirst()->pixmap().toImage();
    // The bottom-right pixel lies outside the 10×10 dot, inside the clear widget's own unpainted
    // area.
    QCOMPARE(picture.pixelColor(picture.width() - 1, picture.height() - 1).alpha(), 0);
    QVERIFY(picture.pixelColor(2, 2).red() > 200);
}

void WidgetTransitionTest::aNewTransitionTakesOverTheRunningOne() {
    Scene scene;
    WidgetTransition transition;
    transition.enter(scene.square, fade, durationMs, QEasingCurve::OutCubic);
    // leave() is called while enter() is still running.
    transition.leave(scene.square, fade, durationMs, QEasingCurve::OutCubic);
    // The entering effect ended before the snapshot was taken.
    QCOMPARE(scene.square->graphicsEffect(), nullptr);
    QCOMPARE(scene.snapshots().size(), 1);
    transition.enter(scene.square, fromLeft, durationMs, QEasingCurve::OutCubic);
    // Coming back, the widget is not drawn twice.
    QTRY_VERIFY(scene.snapshots().isEmpty());
    // With a 60 ms duration the transition may already be over when the snapshot disappears, so
    // either state is accepted.
    QVERIFY(effectOf(scene.square) || !transition.isRunning());
    QTRY_VERIFY(!transition.isRunning());
    QCOMPARE(scene.square->graphicsEffect(), nullptr);
    QVERIFY(scene.isRed(QPoint(150, 100)));

    transition.enter(scene.square, fade, 10 * durationMs, QEasingCurve::OutCubic);
    // finish() ends the transition at once, even with a 600 ms duration still to run.
    transition.finish();
    QVERIFY(!transition.isRunning());
    QCOMPARE(scene.square->graphicsEffect(), nullptr);
}

void WidgetTransitionTest::widgetsThatCannotAnimateJustSwitch() {
    Scene scene;
    WidgetTransition transition;
    auto* hidden = new QWidget(&scene.window);
    hidden->hide();
    transition.enter(hidden, fade, durationMs, QEasingCurve::OutCubic);
    transition.leave(hidden, fade, durationMs, QEasingCurve::OutCubic);
    // A zero duration counts as a widget that cannot animate, just like the hidden widget above.
    transition.enter(scene.square, fade, 0, QEasingCurve::OutCubic);
    QVERIFY(!transition.isRunning());
    QVERIFY(scene.snapshots().isEmpty());

    // Inside a widget already drawn through an effect (the panel fading), effects do not nest.
    auto* fading = new QGraphicsOpacityEffect(&scene.window);
    scene.window.setGraphicsEffect(fading);
    transition.enter(scene.square, fade, durationMs, QEasingCurve::OutCubic);
    transition.leave(scene.field, fade, durationMs, QEasingCurve::OutCubic);
    // Neither the square nor the field gets an effect of its own while the window above them
    // carries one.
    QVERIFY(!transition.isRunning());
    QCOMPARE(scene.square->graphicsEffect(), nullptr);
}

QTEST_MAIN(WidgetTransitionTest)
#include "tst_WidgetTransition.moc"
