/*
 * Checks DoubleClickDetector, which is given each click's time and position and answers whether
 * that click completes a double click. The tests pin the limits, 320 ms apart and 10 points on
 * each axis, both inclusive, and show that a pair, once matched or missed, is not reused.
 */
#include "Features/Overlay/DoubleClickDetector.h"

#include <QTest>

class DoubleClickDetectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundariesAreInclusive_data() {
        QTest::addColumn<qint64>("intervalMs");
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<bool>("isDouble");
        QTest::newRow("same place at once") << qint64(0) << QPointF(0, 0) << true;
        // (10, 10) lies about 14.1 points away in a straight line yet still counts, so the limit
        // applies to each axis separately.
        QTest::newRow("0.32 s and 10 pt on both axes") << qint64(320) << QPointF(10, 10) << true;
        QTest::newRow("0.32 s and -10 pt on both axes") << qint64(320) << QPointF(-10, -10) << true;
        QTest::newRow("0.33 s") << qint64(330) << QPointF(0, 0) << false;
        QTest::newRow("0.321 s") << qint64(321) << QPointF(0, 0) << false;
        QTest::newRow("11 pt across") << qint64(100) << QPointF(11, 0) << false;
        QTest::newRow("11 pt down") << qint64(100) << QPointF(0, 11) << false;
        QTest::newRow("10.5 pt up") << qint64(100) << QPointF(0, -10.5) << false;
    }
    void boundariesAreInclusive() {
        QFETCH(qint64, intervalMs);
        QFETCH(QPointF, move);
        QFETCH(bool, isDouble);
        // Real timestamps are large numbers of seconds since 2001; the bounds must hold there too.
        for (const double start : {0.0, 787000000.123, 700000000.0}) {
            DoubleClickDetector detector;
            const QPointF first(40.5, 12);
            QVERIFY(!detector.click(Timestamp(start), first));
            QCOMPARE(detector.click(Timestamp(start).addSeconds(intervalMs / 1000.0), first + move),
                     isDouble);
        }
    }

    void aMissedSecondClickStartsANewPair() {
        DoubleClickDetector detector;
        QVERIFY(!detector.click(Timestamp(100.0), QPointF(0, 0)));
        // This click comes 0.5 s after the first, which is too late, so it starts the next pair;
        // the click 0.2 s later completes that pair.
        QVERIFY(!detector.click(Timestamp(100.5), QPointF(0, 0)));
        QVERIFY(detector.click(Timestamp(100.7), QPointF(3, 3)));
    }

    void aThirdClickStartsANewPair() {
        DoubleClickDetector detector;
        QVERIFY(!detector.click(Timestamp(10.0), QPointF(5, 5)));
        QVERIFY(detector.click(Timestamp(10.1), QPointF(5, 5)));
        // After a matched pair, the next click starts over, only 0.1 s later, instead of forming a
        // second double with the click before it.
        QVERIFY(!detector.click(Timestamp(10.2), QPointF(5, 5)));
        QVERIFY(detector.click(Timestamp(10.3), QPointF(5, 5)));
    }
};

QTEST_GUILESS_MAIN(DoubleClickDetectorTest)
#include "tst_DoubleClickDetector.moc"
