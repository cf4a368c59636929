#include "TestEnvironment.h"

#include "App/InstanceGuard.h"
#include "App/InstanceRelay.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has run and is gone.
qint64 deadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QByteArray ownPid() {
    return QByteArray::number(qint64(::getpid()));
}

} // namespace

class InstanceGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void firstLaunchWritesItsPidExclusively() {
        InstanceGuard guard;
        QCOMPARE(guard.lockPath(), QDir(AppPaths::brimwellSupportDirectory()).filePath("instance.lock"));
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::acquired);
        QCOMPARE(readFile(guard.lockPath()), ownPid());

        // A second guard of the same process does not take the lock that is held.
        InstanceGuard again(guard.lockPath(), [](qint64) { return true; });
        QCOMPARE(again.acquire(), InstanceGuard::Outcome::heldByInstance);
        QCOMPARE(again.holderPid(), std::optional<qint64>(::getpid()));
        QCOMPARE(readFile(guard.lockPath()), ownPid());

        guard.release();
        QVERIFY(!QFile::exists(guard.lockPath()));
    }

    void aLockOfARunningInstanceIsLeftAlone() {
        const QString path = InstanceGuard::defaultLockPath();
        QVERIFY(writeFile(path, "424242"));
        InstanceGuard guard(path, [](qint64 pid) { return pid == 424242; });
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::heldByInstance);
        QCOMPARE(guard.holderPid(), std::optional<qint64>(424242));
        guard.release();
        QCOMPARE(readFile(path), QByteArray("424242"));
    }

    void aLockThatNamesNoRunningInstanceIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("process gone") << QByteArray::number(deadPid());
        QTest::newRow("empty, left by a crash while writing") << QByteArray();
        QTest::newRow("not a number") << QByteArray("hello");
        QTest::newRow("negative") << QByteArray("-5");
        QTest::newRow("our own pid, from an earlier process") << ownPid();
    }
    void aLockThatNamesNoRunningInstanceIsReplaced() {
        QFETCH(QByteArray, content);
        const QString path = InstanceGuard::defaultLockPath();
        QVERIFY(writeFile(path, content));
        InstanceGuard guard; // the real probe: is that process a running Brimwell?
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::acquired);
        QCOMPARE(readFile(path), ownPid());
    }

    void releaseDeletesOnlyALockHoldingOurPid() {
        InstanceGuard guard;
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::acquired);
        // Another process replaced the lock meanwhile: it is theirs now.
        QVERIFY(writeFile(guard.lockPath(), "31337"));
        guard.release();
        QCOMPARE(readFile(guard.lockPath()), QByteArray("31337"));

        // A guard that never acquired deletes nothing.
        InstanceGuard bystander(guard.lockPath(), [](qint64) { return false; });
        bystander.release();
        QVERIFY(QFile::exists(guard.lockPath()));
    }

    void anUnwritableFolderLetsBrimwellRunWithoutALock() {
        QVERIFY(writeFile(m_env->path("blocked"), "a file where a folder should be"));
        InstanceGuard guard(m_env->path("blocked/instance.lock"));
        QCOMPARE(guard.acquire(), InstanceGuard::Outcome::unavailable);
        QVERIFY(!guard.holdsLock());
    }

    void argumentsReachTheRunningInstance_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("reopen") << QStringList();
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
        QFuture<bool> delivered =
            QtConcurrent::run([name, arguments] { return InstanceRelay::send(name, arguments, 5000); });
        QTRY_VERIFY(delivered.isFinished());
        QVERIFY(delivered.result());
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);
    }

    void relayNamesDifferPerDataFolderAndNobodyAnswersForAStoppedInstance() {
        const QString a =
            InstanceRelay::serverNameFor(QStringLiteral("/home/a/.local/share/Brimwell/instance.lock"));
        const QString b =
            InstanceRelay::serverNameFor(QStringLiteral("/home/b/.local/share/Brimwell/instance.lock"));
        QVERIFY(a != b);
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
        socket.write("{\"arguments\": [1, 2]}\n");
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(InstanceGuardTest)
#include "tst_InstanceGuard.moc"
