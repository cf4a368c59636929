#include "App/LaunchTimeline.h"

#include <QtTest>

// The launch is timed from when the kernel started the process, as /proc gives it in clock ticks.
class tst_LaunchTimeline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void processAge_data() {
        QTest::addColumn<quint64>("startTicks");
        QTest::addColumn<int>("ticksPerSecond");
        QTest::addColumn<qint64>("nowNs");
        QTest::addColumn<qint64>("expectedNs");
        constexpr qint64 second = 1'000'000'000;
        // 12345.67 s after boot at 100 ticks a second, main() 80 ms later.
        QTest::newRow("loaded in 80 ms")
            << quint64(1234567) << 100 << (12345 * second + 750'000'000) << qint64(80'000'000);
        QTest::newRow("other tick rate")
            << quint64(2500) << 250 << (10 * second + 5'000'000) << qint64(5'000'000);
        QTest::newRow("same instant") << quint64(100) << 100 << second << qint64(0);
        QTest::newRow("started after now") << quint64(200) << 100 << second << qint64(0);
        QTest::newRow("implausibly old") << quint64(100) << 100 << 60 * second << qint64(0);
        QTest::newRow("no tick rate") << quint64(100) << 0 << 2 * second << qint64(0);
        QTest::newRow("no clock") << quint64(100) << 100 << qint64(-1) << qint64(0);
    }

    void processAge() {
        QFETCH(quint64, startTicks);
        QFETCH(int, ticksPerSecond);
        QFETCH(qint64, nowNs);
        QFETCH(qint64, expectedNs);
        QCOMPARE(LaunchTimeline::processAgeNs(startTicks, ticksPerSecond, nowNs), expectedNs);
    }

    // This test process has been running a while: the count includes that time, not just the
    // moment since start().
    void startCountsFromTheProcessStart() {
        QElapsedTimer sinceHere;
        sinceHere.start();
        while (sinceHere.elapsed() < 30) {
        }
        LaunchTimeline::start();
        QVERIFY(LaunchTimeline::elapsedMs() >= sinceHere.elapsed() - 10);
    }
};

QTEST_GUILESS_MAIN(tst_LaunchTimeline)
#include "tst_LaunchTimeline.moc"
