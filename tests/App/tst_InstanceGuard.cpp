/*
 * Tests the single-instance lock and the relay that passes a later launch's arguments to the
 * running instance. `InstanceGuard` takes the lock file under the support directory, writes the
 * holder's id into it, and reports either acquired, held by an instance or unavailable. These
 * tests use fork, pipes and signals to make real other processes as holders, dead ids and racing
 * launches. `InstanceRelay` listens on a local socket whose name comes from the lock path, and
 * `send` delivers an argument list to it. Each test gets a fresh `TestEnvironment`.
 */
#include "TestEnvironment.h"

#include "App/InstanceGuard.h"
#include "App/InstanceRelay.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has run and is gone.
qint64 deadPid() {
    // The child exits at once and `waitpid` reaps it, so the returned id belongs to no running
    // process or zombie.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// This process's id as decimal text, in the form the guard writes into the lock file.
QByteArray ownPid() {
    return QByteArray::number(qint64(::getpid()));
}

} // namespace

class InstanceGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void firstLaunchHoldsTheLockAndWritesItsPid() {
        InstanceGuard guard;
        QCOMPARE(guard.lockPath(), QDir(AppPaths::brimwellSupportDirectory()).filePath("instance.lock"));
        // Permission bits 0x0077 are the group and other flags in `QFileDevice`, so the lock file
        // must give neither any access.
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::acquired);
        QCOMPARE(readFile(guard.lockPath()), ownPid());
        QCOMPARE(QFileInfo(guard.lockPath()).permissions() & 0x0077, QFileDevice::Permissions());

        // Another launch, even from this very process, does not get the lock that is held.
        InstanceGuard again(guard.lockPath());
        // The second guard learns who holds the lock, and releasing it does not touch the holder's
        // file.
        QCOMPARE(again.acquire(), InstanceGuard::Outcome::heldByInstance);
        QCOMPARE(again.holderPid(), std::optional<qint64>(::getpid()));
        again.release();
        QCOMPARE(readFile(guard.lockPath()), ownPid());

        // Releasing the holder deletes the file, and the guard that was refused can then acquire
        // it.
        guard.release();
        QVERIFY(!QFile::exists(guard.lockPath()));
        QCOMPARE(again.acquire(), InstanceGuard::Outcome::acquired);
    }

    // The lock is the kernel's, not the file's content: no process id or name in the file can keep
    // Brimwell from starting, and nothing but a holder can.
    void theLockCases_data() {
        // Each `content` tag picks a setup branch in `theLockCases`, and `outcome` is the expected
        // `Outcome` as an int.
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("outcome");
        const int acquired = int(InstanceGuard::Outcome::acquired);
        const int held = int(InstanceGuard::Outcome::heldByInstance);
        const int unavailable = int(InstanceGuard::Outcome::unavailable);
        QTest::newRow("stale: process gone") << "dead" << acquired;
        QTest::newRow("live unrelated process of the same name") << "live" << acquired;
        QTest::newRow("zombie of the same name") << "zombie" << acquired;
        QTest::newRow("empty, left by a crash while writing") << "empty" << acquired;
        QTest::newRow("not a number") << "garbage" << acquired;
        QTest::newRow("holder killed with SIGKILL") << "killed" << acquired;
        QTest::newRow("held by a running process") << "holder" << held;
        QTest::newRow("lock unwritable: folder is a file") << "unwritable" << unavailable;
        QTest::newRow("FIFO in the lock's place") << "fifo" << unavailable;
    }
    void theLockCases() {
        QFETCH(QString, content);
        QFETCH(int, outcome);
        // The directory is created first so each branch can put its file at the default path.
        QString path = InstanceGuard::defaultLockPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // `child` and `release` remember what the final cleanup must kill, reap or close. A value
        // of 0 or -1 means there is nothing to clean up.
        pid_t child = 0;
        int release[2] = {-1, -1};
        if (content == u"dead") {
            QVERIFY(writeFile(path, QByteArray::number(deadPid())));
        } else if (content == u"live" || content == u"zombie") {
            // A fork has this process's command name, as a Brimwell would.
            child = ::fork();
            if (child == 0) {
                if (content == u"live")
                    ::pause();
                ::_exit(0);
            }
            QVERIFY(writeFile(path, QByteArray::number(qint64(child))));
            if (content == u"zombie")
                QTRY_VERIFY(readFile(QStringLiteral("/proc/%1/stat").arg(child)).contains(") Z "));
        } else if (content == u"empty") {
            QVERIFY(writeFile(path, QByteArray()));
        } else if (content == u"garbage") {
            QVERIFY(writeFile(path, "hello"));
        } else if (content == u"killed" || content == u"holder") {
            // The child takes the lock and then blocks reading the pipe. It exits with code 3 if
            // it cannot get the lock, and it exits when the parent closes the write end. The
            // parent waits until the file holds the child's id.
            QCOMPARE(::pipe(release), 0);
            child = ::fork();
            if (child == 0) {
                ::close(release[1]);
                InstanceGuard holder(path);
                if (holder.acquire() != InstanceGuard::Outcome::acquired)
                    ::_exit(3);
                char byte = 0;
                [[maybe_unused]] const ssize_t n = ::read(release[0], &byte, 1);
                ::_exit(0);
            }
            ::close(release[0]);
            QTRY_COMPARE(readFile(path), QByteArray::number(qint64(child)));
            // Killing and reaping the holder leaves its id in the file, yet the lock is acquired
            // afterwards.
            if (content == u"killed") {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                child = 0;
            }
        } else if (content == u"unwritable") {
            // A regular file stands where the lock's folder should be, so the lock path cannot be
            // created.
            QVERIFY(writeFile(m_env->path("blocked"), "a file where a folder should be"));
            path = m_env->path("blocked/instance.lock");
        } else if (content == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }

        InstanceGuard guard(path);
        // `holdsLock` is true only for `acquired`, and then the file holds this process's id. An
        // `unavailable` outcome comes with a non-empty error string.
        QCOMPARE(int(guard.acquire()), outcome);
        QCOMPARE(guard.holdsLock(), outcome == int(InstanceGuard::Outcome::acquired));
        if (guard.holdsLock())
            QCOMPARE(readFile(path), ownPid());
        if (outcome == int(InstanceGuard::Outcome::unavailable))
            QVERIFY(!guard.errorString().isEmpty());
        guard.release();

        // Closing the write end gives the holder's read an end of file. Any child left is then
        // killed and reaped so none outlives the row.
        if (release[1] >= 0)
            ::close(release[1]);
        if (child > 0) {
            ::kill(child, SIGKILL); // the test's own fatal-signal handler would catch SIGTERM
            ::waitpid(child, nullptr, 0);
        }
    }

    // Launches started together onto a stale lock: exactly one runs, round after round.
    void launchesForkedAtOnceLeaveExactlyOneRunning() {
        // Eight children race in each of 60 rounds onto a lock file naming a dead id. The `start`
        // pipe releases them together, `results` collects one byte from each, and `finish` keeps
        // the winner holding the lock until all have tried.
        const QString path = InstanceGuard::defaultLockPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        constexpr int launches = 8;
        constexpr int rounds = 60;
        for (int round = 0; round < rounds; ++round) {
            QVERIFY(writeFile(path, QByteArray::number(deadPid())));
            int start[2];
            int finish[2];
            int results[2];
            QCOMPARE(::pipe(start), 0);
            QCOMPARE(::pipe(finish), 0);
            QCOMPARE(::pipe(results), 0);
            QList<pid_t> children;
            for (int n = 0; n < launches; ++n) {
                const pid_t child = ::fork();
                if (child == 0) {
                    ::close(start[1]);
                    ::close(finish[1]);
                    ::close(results[0]);
                    char byte = 0;
                    [[maybe_unused]] ssize_t got = ::read(start[0], &byte, 1); // all go at once
                    InstanceGuard guard(path);
                    const char outcome = guard.acquire() == InstanceGuard::Outcome::acquired ? 'A' : 'h';
                    [[maybe_unused]] ssize_t put = ::write(results[1], &outcome, 1);
                    got = ::read(finish[0], &byte, 1); // a runner keeps running until all have tried
                    guard.release();
                    ::_exit(0);
                }
                children.append(child);
            }
            ::close(start[0]);
            ::close(finish[0]);
            ::close(results[1]);
            ::close(start[1]); // the start signal: every read returns at once
            QByteArray outcomes;
            char byte = 0;
            // Reading stops after 8 bytes, or earlier if every writer has closed.
            while (outcomes.size() < launches && ::read(results[0], &byte, 1) == 1)
                outcomes.append(byte);
            ::close(finish[1]);
            ::close(results[0]);
            for (pid_t child : children)
                ::waitpid(child, nullptr, 0);
            QCOMPARE(outcomes.size(), launches);
            // Exactly one 'A' may appear. The failure message names the round and every outcome
            // byte.
            QVERIFY2(
                outcomes.count('A') == 1,
                qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromLatin1(outcomes))));
        }
    }

    void argumentsReachTheRunningInstance_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("reopen") << QStringList();
        // The rows cover an empty list, a URL with a space, and arguments holding a line break and
        // a non-ASCII letter.
        QTest::newRow("url") << QStringList{QStringLiteral("brimwell://auth-callback?code=x y")};
        QTest::newRow("several, with line breaks")
            << QStringList{QStringLiteral("a\nb"), QStringLiteral("ü")};
    }
    void argumentsReachTheRunningInstance() {
        QFETCH(QStringList, arguments);
        const QString name = InstanceRelay::serverNameFor(InstanceGuard::defaultLockPath());
        InstanceRelay relay(name);
        QVERIFY(relay.listen());
        QSignalSpy received(&relay, &InstanceRelay::argumentsReceived);
        // `send` blocks for up to 5000 ms, so it runs on a pool thread. The signal arrives through
        // this thread's event loop, which the `QTRY` checks turn.
        QFuture<bool> delivered =
            QtConcurrent::run([name, arguments] { return InstanceRelay::send(name, arguments, 5000); });
        QTRY_VERIFY(delivered.isFinished());
        QVERIFY(delivered.result());
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);
    }

    // A second launch is answered while the running instance's interface thread is busy (still
    // starting, reading a large file): it leaves at once, and the arguments come once that thread
    // is free.
    void aSecondLaunchIsAnsweredWhileTheInstanceIsBusy() {
        const QString name = InstanceRelay::serverNameFor(InstanceGuard::defaultLockPath());
        InstanceRelay relay(name);
        QVERIFY(relay.listen());
        QSignalSpy received(&relay, &InstanceRelay::argumentsReceived);
        // The send succeeds while this thread is blocked waiting, so the relay answers on its own
        // thread. The signal fires only once the `QTRY` loop runs here.
        QFuture<bool> delivered = QtConcurrent::run([name] { return InstanceRelay::send(name, {}, 2000); });
        // This thread turns no event loop meanwhile.
        delivered.waitForFinished();
        QVERIFY(delivered.result());
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList());
    }

    void relayNamesDifferPerDataFolderAndNobodyAnswersForAStoppedInstance() {
        const QString a =
            InstanceRelay::serverNameFor(QStringLiteral("/home/a/.local/share/Brimwell/instance.lock"));
        const QString b =
            InstanceRelay::serverNameFor(QStringLiteral("/home/b/.local/share/Brimwell/instance.lock"));
        QVERIFY(a != b);
        // No server listens under a name built from an unused path, so `send` fails within its 300
        // ms.
        QVERIFY(!InstanceRelay::send(InstanceRelay::serverNameFor(m_env->path("none")), {}, 300));
    }

    void garbageFromAPeerIsIgnored() {
        const QString name = InstanceRelay::serverNameFor(InstanceGuard::defaultLockPath());
        InstanceRelay relay(name);
        QVERIFY(relay.listen());
        QSignalSpy received(&relay, &InstanceRelay::argumentsReceived);
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(2000));
        // The arguments are numbers rather than strings. The relay drops the connection and emits
        // nothing.
        socket.write("{\"arguments\": [1, 2]}\n");
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(InstanceGuardTest)
#include "tst_InstanceGuard.moc"
