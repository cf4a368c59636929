/*
 * Checks OverlayFrame::place. From an optional saved frame text, the available area and the screen
 * rectangles, it picks the overlay's frame and says whether the saved text should be discarded. It
 * also checks that frames round-trip through their text. The rows cover the default top-right
 * frame and its minimum size, the default shrunk to small screens, saved frames used, shrunk or
 * moved onto the screen they cover most, and saved frames thrown out when unreadable or too short.
 */
#include "Services/Overlay/OverlayFrame.h"

#include <QTest>

using OverlayFrame::Placement;

class OverlayFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<std::optional<QString>>("saved");
        QTest::addColumn<QRect>("frame");
        // In the rows below this is true only for the 519-high frame and the unreadable text;
        // fitted or moved frames are kept.
        QTest::addColumn<bool>("discard");

        const QRect wide(0, 0, 1440, 875);
        const QRect small(0, 0, 1024, 600);
        // Top-right corner: 24 from the right edge, 20 below the top of the available area.
        QTest::newRow("default on a wide screen")
            << wide << QList<QRect>{wide} << std::optional<QString>() << QRect(876, 20, 540, 770) << false;
        QTest::newRow("default raised to its minimum on a small screen")
            << small << QList<QRect>{small} << std::optional<QString>() << QRect(580, 20, 420, 580) << false;
        // At twice the scale a 1920 × 1080 screen is 960 × 540: the default's least height, 580,
        // would run past its bottom.
        QTest::newRow("default at scale 2 on 1920 x 1080 fits the screen")
            << QRect(0, 0, 960, 540) << QList<QRect>{QRect(0, 0, 960, 540)} << std::optional<QString>()
            << QRect(516, 0, 420, 540) << false;
        QTest::newRow("default at scale 2 below a top panel")
            << QRect(0, 14, 960, 526) << QList<QRect>{QRect(0, 14, 960, 526)} << std::optional<QString>()
            << QRect(516, 14, 420, 526) << false;
        // At twice the scale 1440 × 900 is 720 × 450, less than even the panel's minimum height:
        // the screen wins, and a frame saved there is still used.
        QTest::newRow("default at scale 2 on 1440 x 900 is as high as the screen")
            << QRect(0, 0, 720, 450) << QList<QRect>{QRect(0, 0, 720, 450)} << std::optional<QString>()
            << QRect(276, 0, 420, 450) << false;
        // Not discarded even though it is under the 520 the wide screen demands, because this
        // screen is lower than that.
        QTest::newRow("saved frame on a screen below the minimum height")
            << QRect(0, 0, 720, 450) << QList<QRect>{QRect(0, 0, 720, 450)}
            << std::optional<QString>("{{200, 0}, {420, 450}}") << QRect(200, 0, 420, 450) << false;
        QTest::newRow("default below a top panel")
            << QRect(0, 28, 1440, 872) << QList<QRect>{QRect(0, 28, 1440, 872)} << std::optional<QString>()
            << QRect(876, 48, 540, 767) << false;
        QTest::newRow("saved frame used as it is")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{100, 50}, {500, 520}}")
            << QRect(100, 50, 500, 520) << false;
        // 520 is kept and 519 discarded on the wide screen, so 520 is the least saved height
        // there.
        QTest::newRow("saved frame 519 high is discarded")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{100, 50}, {500, 519}}")
            << QRect(876, 20, 540, 770) << true;
        QTest::newRow("saved frame on another screen")
            << wide << QList<QRect>{wide, QRect(1440, 0, 1920, 1080)}
            << std::optional<QString>("{{2000, 100}, {600, 700}}") << QRect(2000, 100, 600, 700) << false;
        QTest::newRow("saved frame on no screen keeps its size in the corner")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{5000, 100}, {600, 700}}")
            << QRect(1440 - 600 - 24, 20, 600, 700) << false;
        // A frame is fitted inside the area of the screen it lies on most.
        QTest::newRow("saved frame taller than the screen is shrunk to it")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{100, 50}, {500, 1900}}")
            << QRect(100, 0, 500, 875) << false;
        QTest::newRow("saved frame wider than the screen is shrunk to it")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{-100, 50}, {2000, 600}}")
            << QRect(0, 50, 1440, 600) << false;
        QTest::newRow("saved frame overlapping the right edge by 20 is moved in")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{1420, 100}, {600, 700}}")
            << QRect(840, 100, 600, 700) << false;
        QTest::newRow("saved frame overlapping the top by 20 is moved in")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{300, -680}, {600, 700}}")
            << QRect(300, 0, 600, 700) << false;
        QTest::newRow("saved frame below a top panel is moved under it")
            << QRect(0, 28, 1440, 872) << QList<QRect>{QRect(0, 28, 1440, 872)}
            << std::optional<QString>("{{300, 0}, {600, 700}}") << QRect(300, 28, 600, 700) << false;
        QTest::newRow("saved frame across two screens goes to the one it covers most")
            << wide << QList<QRect>{wide, QRect(1440, 0, 1920, 1080)}
            << std::optional<QString>("{{1300, 100}, {600, 700}}") << QRect(1440, 100, 600, 700) << false;
        QTest::newRow("saved frame across two screens, mostly on the first")
            << wide << QList<QRect>{wide, QRect(1440, 0, 1920, 1080)}
            << std::optional<QString>("{{1000, 100}, {600, 700}}") << QRect(840, 100, 600, 700) << false;
        QTest::newRow("saved frame on a screen lower than the panel: minimum width, the screen's height")
            << QRect(0, 0, 1024, 500) << QList<QRect>{QRect(0, 0, 1024, 500)}
            << std::optional<QString>("{{0, 0}, {300, 700}}") << QRect(0, 0, 380, 500) << false;
        QTest::newRow("saved frame on no screen, taller than the screen")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{5000, 100}, {600, 1900}}")
            << QRect(1440 - 600 - 24, 0, 600, 875) << false;
        QTest::newRow("unreadable saved frame")
            << wide << QList<QRect>{wide} << std::optional<QString>("garbage") << QRect(876, 20, 540, 770)
            << true;
        QTest::newRow("fractional values are rounded")
            << wide << QList<QRect>{wide} << std::optional<QString>("{{10.4, 20.6}, {500.5, 600.2}}")
            << QRect(10, 21, 501, 600) << false;
    }
    void placement() {
        QFETCH(QRect, available);
        QFETCH(QList<QRect>, screens);
        QFETCH(std::optional<QString>, saved);
        QFETCH(QRect, frame);
        QFETCH(bool, discard);
        const Placement placement = OverlayFrame::place(saved, available, screens);
        QCOMPARE(placement.frame, frame);
        QCOMPARE(placement.discardSaved, discard);
    }

    void framesRoundTripThroughTheirText() {
        const QRect frame(-120, 35, 540, 770);
        // The text form is {{x, y}, {width, height}}, and negative coordinates are kept.
        QCOMPARE(OverlayFrame::toString(frame), QStringLiteral("{{-120, 35}, {540, 770}}"));
        QCOMPARE(OverlayFrame::fromString(OverlayFrame::toString(frame)), frame);
        // Text with a point but no size parses to an empty QRect.
        QCOMPARE(OverlayFrame::fromString(QStringLiteral("{{1, 2}}")), QRect());
        // Only the height is checked for a coordinate as large as 1e300; it still reads as 600.
        QCOMPARE(OverlayFrame::fromString(QStringLiteral("{{1e300, 2}, {400, 600}}")).height(), 600);
    }
};

QTEST_GUILESS_MAIN(OverlayFrameTest)
#include "tst_OverlayFrame.moc"
