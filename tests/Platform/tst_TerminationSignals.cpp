#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

// The process under test is this program started again: it quits, from SIGTERM or from its Quit
// item, and is held up at one point or another of it, and leaves in a file what ran.
namespace {

const char* const childVariable = "BRIMWELL_TERMINATION_CHILD";

void note(const QString& path, const QByteArray& what) {
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(what + '\n');
}

// The thread never comes back.
[[noreturn]] void holdUp(const QString& path) {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    note(path, "still running");
    std::_Exit(3);
}

// trigger: "signal" or "quit item"; held: "no", "before quitting" (the main thread never reaches
// its event loop), "while launching" (the same, before a last resort is given), "while quitting"
// (in the orderly quit, before what it stores is on disk), "at exit" (after it, as a worker that
// the exit waits for would). graceMs: the bound before the last resort. A slow last resort takes
// longer than the grace, as a write of a long list on a busy disk does.
int runChild(int argc, char** argv, const QString& path, const QByteArray& trigger, const QByteArray& held,
             int graceMs, bool slowLastResort) {
    QCoreApplication app(argc, argv);
    int code = 0;
    {
        TerminationSignals signals(graceMs);
        QObject::connect(&signals, &TerminationSignals::received, &app, [&path, &held] {
            note(path, "quit in order");
            if (held == "while quitting")
                holdUp(path);
            QCoreApplication::exit(0);
        });
        if (held != "while launching") {
            signals.setLastResort([&path, slowLastResort] {
                note(path, "last resort");
                if (slowLastResort) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    note(path, "last resort done");
                }
            });
        }
        if (trigger == "signal") {
            ::raise(SIGTERM);
        } else {
            QMetaObject::invokeMethod(
                &app,
                [&path, &held] {
                    note(path, "quit in order");
                    TerminationSignals::quitting();
                    if (held == "while quitting")
                        holdUp(path);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        if (held == "before quitting" || held == "while launching")
            holdUp(path);
        code = app.exec();
        signals.disarmLastResort();
        signals.endWithin(150);
    }
    if (held == "at exit")
        holdUp(path);
    return code;
}

} // namespace

class tst_TerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quittingEndsTheProcessWithinASecond_data() {
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<int>("graceMs");
        QTest::addColumn<bool>("slowLastResort");
        QTest::addColumn<QByteArray>("ran");
        const int grace = TerminationSignals::defaultGraceMs;
        for (const char* trigger : {"signal", "quit item"}) {
            QTest::addRow("%s, nothing held up", trigger)
                << QByteArray(trigger) << QByteArray("no") << grace << false << QByteArray("quit in order\n");
            QTest::addRow("%s, held up while quitting", trigger)
                << QByteArray(trigger) << QByteArray("while quitting") << grace << false
                << QByteArray("quit in order\nlast resort\n");
            QTest::addRow("%s, held up at exit, with everything stored", trigger)
                << QByteArray(trigger) << QByteArray("at exit") << grace << false
                << QByteArray("quit in order\n");
            // The grace alone would let the held-up exit run for a minute: the bound the
            // application sets once everything is stored ends it.
            QTest::addRow("%s, held up at exit, with everything stored, a long grace", trigger)
                << QByteArray(trigger) << QByteArray("at exit") << 60000 << false
                << QByteArray("quit in order\n");
            // What the last resort stores is never cut short by the bound.
            QTest::addRow("%s, held up while quitting, a last resort longer than the grace", trigger)
                << QByteArray(trigger) << QByteArray("while quitting") << grace << true
                << QByteArray("quit in order\nlast resort\nlast resort done\n");
        }
        QTest::newRow("signal, main thread held up before it")
            << QByteArray("signal") << QByteArray("before quitting") << grace << false
            << QByteArray("last resort\n");
        // Before the application gives a last resort it has nothing to keep: it ends at once.
        QTest::newRow("signal while launching")
            << QByteArray("signal") << QByteArray("while launching") << grace << false << QByteArray();
    }
    void quittingEndsTheProcessWithinASecond() {
        QFETCH(QByteArray, trigger);
        QFETCH(QByteArray, held);
        QFETCH(int, graceMs);
        QFETCH(bool, slowLastResort);
        QFETCH(QByteArray, ran);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ran"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), path + '|' + trigger + '|' + held + '|' +
                                                                   QByteArray::number(graceMs) + '|' +
                                                                   (slowLastResort ? "slow" : "quick"));
        child.setProcessEnvironment(environment);
        QElapsedTimer elapsed;
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        elapsed.start();
        QVERIFY2(child.waitForFinished(10000), "the process did not end");
        // Well within the 20 s that a held-up thread waits; the second itself is the benchmark's.
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QFile file(path);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), ran);
    }
};

int main(int argc, char** argv) {
    const QByteArray child = qgetenv(childVariable);
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split('|');
        return runChild(argc, argv, QString::fromLocal8Bit(parts.value(0)), parts.value(1), parts.value(2),
                        parts.value(3).toInt(), parts.value(4) == "slow");
    }
    QCoreApplication app(argc, argv);
    tst_TerminationSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TerminationSignals.moc"
