#include "Views/Controls/FocusRing.h"

#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// The keyboard's ring shows all around the control that has the keyboard, also where the control's
// parent is no larger than the control, and only while it has it.
class FocusRingTest : public QObject {
    Q_OBJECT

private:
    // The ring as the screen shows it: the window painted, and the ring's colour looked for on
    // each of its four sides, around the control.
    static QStringList sidesShown(QWidget& window, QWidget* control, const QColor& ring) {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect around = QRect(control->mapTo(&window, QPoint()), control->size()).adjusted(-1, -1, 1, 1);
        const auto hasRing = [&](QPoint at) { return image.pixelColor(at).rgb() == ring.rgb(); };
        const QPoint centre = around.center();
        QStringList sides;
        if (hasRing({centre.x(), around.top()}))
            sides.append(QStringLiteral("top"));
        if (hasRing({centre.x(), around.bottom()}))
            sides.append(QStringLiteral("bottom"));
        if (hasRing({around.left(), centre.y()}))
            sides.append(QStringLiteral("left"));
        if (hasRing({around.right(), centre.y()}))
            sides.append(QStringLiteral("right"));
        return sides;
    }

private Q_SLOTS:
    void theRingShowsOnAllFourSides_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("rowMargin"); // around the control in its own row
        QTest::newRow("dark, a row as tight as the control") << true << 0;
        QTest::newRow("light, a row as tight as the control") << false << 0;
        QTest::newRow("dark, a row with room") << true << 6;
    }
    void theRingShowsOnAllFourSides() {
        QFETCH(bool, dark);
        QFETCH(int, rowMargin);
        QWidget window;
        window.resize(300, 200);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        auto* first = new QLineEdit(&window);
        // A row of a list of shortcuts: its recorder is as high as the row (22).
        auto* row = new QWidget(&window);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, rowMargin, 0, rowMargin);
        auto* control = new QLineEdit(row);
        control->setFixedSize(140, 22);
        rowLayout->addWidget(control);
        column->addWidget(first);
        column->addWidget(row);
        column->addStretch(1);
        auto* ring = new FocusRing(control, dark, 5);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(!ring->isVisible());
        QCOMPARE(sidesShown(window, control, ring->color()), QStringList());

        control->setFocus();
        QTRY_VERIFY(ring->isVisible());
        QCOMPARE(ring->color(), OverlayPalette::focusRing(dark));
        QCOMPARE(sidesShown(window, control, ring->color()), (QStringList{"top", "bottom", "left", "right"}));

        // It follows the control when the layouts move it.
        column->insertSpacing(0, 30);
        QTRY_COMPARE(sidesShown(window, control, ring->color()),
                     (QStringList{"top", "bottom", "left", "right"}));

        first->setFocus();
        QTRY_VERIFY(!ring->isVisible());
    }

    void everyRingTakesTheAppearance() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* a = new QLineEdit(&window);
        auto* b = new QLineEdit(&window);
        layout->addWidget(a);
        layout->addWidget(b);
        auto* ringA = new FocusRing(a, true, 4);
        auto* ringB = new FocusRing(b, true, 4);
        FocusRing::setDarkWithin(&window, false);
        QCOMPARE(ringA->color(), OverlayPalette::focusRing(false));
        QCOMPARE(ringB->color(), OverlayPalette::focusRing(false));
    }
};

QTEST_MAIN(FocusRingTest)
#include "tst_FocusRing.moc"
