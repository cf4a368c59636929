#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The process under test is this program started again: it takes SIGTERM either with its main
// thread free or held up for good, and leaves in a file what ran.
namespace {

const char* const childVariable = "BRIMWELL_TERMINATION_CHILD";

void note(const QString& path, const QByteArray& what) {
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(what + '\n');
}

int runChild(int argc, char** argv, const QString& path, bool busy) {
    QCoreApplication app(argc, argv);
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, &app, [&path] {
        note(path, "quit in order");
        QCoreApplication::exit(0);
    });
    signals.setLastResort([&path] { note(path, "last resort"); });
    ::raise(SIGTERM);
    if (busy) {
        // The main thread never comes back to its event loop.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 20000) {
        }
        note(path, "still running");
        return 3;
    }
    return app.exec();
}

} // namespace

class tst_TerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSignalIsHonouredWithinASecond_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QByteArray>("ran");
        QTest::newRow("main thread free") << false << QByteArray("quit in order\n");
        QTest::newRow("main thread held up") << true << QByteArray("last resort\n");
    }
    void aSignalIsHonouredWithinASecond() {
        QFETCH(bool, busy);
        QFETCH(QByteArray, ran);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ran"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), path + (busy ? "|busy" : "|free"));
        child.setProcessEnvironment(environment);
        QElapsedTimer elapsed;
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        elapsed.start();
        QVERIFY2(child.waitForFinished(5000), "the process did not end");
        QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ran);
    }
};

int main(int argc, char** argv) {
    const QByteArray child = qgetenv(childVariable);
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split('|');
        return runChild(argc, argv, QString::fromLocal8Bit(parts.value(0)), parts.value(1) == "busy");
    }
    QCoreApplication app(argc, argv);
    tst_TerminationSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TerminationSignals.moc"
