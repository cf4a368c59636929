#include "Platform/LocalKeyMonitor.h"

#include <QLineEdit>
#include <QtTest>

#include <optional>

// The one key path: every handler is asked in its order until one takes the key.
class LocalKeyMonitorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handlersAreAskedInOrderUntilOneTakesTheKey() {
        LocalKeyMonitor monitor;
        QLineEdit field;
        QStringList asked;
        const auto handler = [&](const QString& name, bool takes) {
            return [&asked, name, takes](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent*) {
                if (stage != LocalKeyMonitor::Stage::press || !LocalKeyMonitor::isWidget(receiver))
                    return false;
                asked.append(name);
                return takes;
            };
        };
        // Added out of order: the order decides, not the time of adding.
        auto commands =
            monitor.add(LocalKeyMonitor::Order::commands, handler(QStringLiteral("commands"), true));
        auto page = monitor.add(LocalKeyMonitor::Order::page, handler(QStringLiteral("page"), false));
        auto held = monitor.add(LocalKeyMonitor::Order::heldKey, handler(QStringLiteral("held"), false));

        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(asked, (QStringList{"held", "page", "commands"}));
        QCOMPARE(field.text(), QString()); // the commands took it

        asked.clear();
        commands.reset();
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(asked, (QStringList{"held", "page"}));
        QCOMPARE(field.text(), QStringLiteral("a"));
    }

    void aHandlerMayEndAnotherWhileAKeyIsOffered() {
        LocalKeyMonitor monitor;
        QLineEdit field;
        int laterAsked = 0;
        std::optional<LocalKeyMonitor::Registration> later;
        auto first = monitor.add(LocalKeyMonitor::Order::window,
                                 [&](LocalKeyMonitor::Stage stage, QObject*, QKeyEvent*) {
                                     if (stage == LocalKeyMonitor::Stage::press)
                                         later.reset(); // a window closing on its key
                                     return false;
                                 });
        later = monitor.add(LocalKeyMonitor::Order::commands,
                            [&](LocalKeyMonitor::Stage stage, QObject*, QKeyEvent*) {
                                if (stage == LocalKeyMonitor::Stage::press)
                                    ++laterAsked;
                                return false;
                            });
        QTest::keyClick(&field, Qt::Key_B);
        QCOMPARE(field.text(), QStringLiteral("b"));
        QCOMPARE(laterAsked, 0); // removed before its turn came
        QVERIFY(!later.has_value());
    }

    void aClaimedKeyIsKeptFromShortcuts() {
        LocalKeyMonitor monitor;
        QLineEdit field;
        int pressed = 0;
        auto claim = monitor.add(LocalKeyMonitor::Order::commands,
                                 [&](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent* event) {
                                     if (!LocalKeyMonitor::isWidget(receiver) || event->key() != Qt::Key_K)
                                         return false;
                                     if (stage == LocalKeyMonitor::Stage::press)
                                         ++pressed;
                                     return stage != LocalKeyMonitor::Stage::release;
                                 });
        auto* action = new QAction(&field);
        action->setShortcut(Qt::CTRL | Qt::Key_K);
        field.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QTest::keyClick(&field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(pressed, 1);
        QCOMPARE(triggered.size(), 0);
    }
};

QTEST_MAIN(LocalKeyMonitorTest)
#include "tst_LocalKeyMonitor.moc"
