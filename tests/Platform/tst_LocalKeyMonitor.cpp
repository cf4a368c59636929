#include "Platform/LocalKeyMonitor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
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

    // On X11 the context-menu key asks for the focused widget's context menu first, then comes as
    // a key. A handler that takes the key takes the request (the field's own menu stays shut) and
    // the key after it, so one press acts once; one that leaves the key leaves both.
    void theContextMenuKeyActsOnce_data() {
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken by a handler") << true;
        QTest::newRow("left to the field") << false;
    }
    void theContextMenuKeyActsOnce() {
        QFETCH(bool, taken);
        LocalKeyMonitor monitor;
        int offered = 0;
        auto page = monitor.add(LocalKeyMonitor::Order::page,
                                [&](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent* event) {
                                    if (!LocalKeyMonitor::isWidget(receiver) || event->key() != Qt::Key_Menu)
                                        return false;
                                    if (stage == LocalKeyMonitor::Stage::press)
                                        ++offered;
                                    return taken && stage != LocalKeyMonitor::Stage::release;
                                });
        // A field that counts the menus asked of it and the keys that reach it.
        class Field : public QLineEdit {
        public:
            int menus = 0;
            int keys = 0;

        protected:
            void contextMenuEvent(QContextMenuEvent* event) override {
                ++menus;
                event->accept();
            }
            void keyPressEvent(QKeyEvent* event) override {
                ++keys;
                QLineEdit::keyPressEvent(event);
            }
        } field;
        for (int press = 1; press <= 2; ++press) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4));
            QApplication::sendEvent(&field, &request);
            QTest::keyClick(&field, Qt::Key_Menu);
            QCOMPARE(offered, taken ? press : 2 * press);
            QCOMPARE(field.menus, taken ? 0 : press);
            QCOMPARE(field.keys, taken ? 0 : press);
        }
        // A menu asked for with the pointer is the widget's alone.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4));
        QApplication::sendEvent(&field, &click);
        QCOMPARE(field.menus, taken ? 1 : 3);
        // Other keys come as always after the request.
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(field.text(), QStringLiteral("a"));
    }

    // A chord typed on a layout without Latin letters means the Latin key of its place: Ctrl+С
    // (Cyrillic Es, on the C key of a Russian layout) is offered as Ctrl+C once no handler took it
    // as typed; plain typing, and keys on a Latin layout, are offered once, as typed.
    void chordsOnLayoutsWithoutLatinLettersAreOfferedAsTheirLatinKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("takenAsTyped");
        QTest::addColumn<QList<int>>("commandsSee");
        QTest::addColumn<int>("heldSees");

        constexpr int cyrillicEs = 0x0421;
        QTest::newRow("Ctrl+Es, then as Ctrl+C") << cyrillicEs << Qt::KeyboardModifiers(Qt::ControlModifier)
                                                 << false << QList<int>{cyrillicEs, Qt::Key_C} << 1;
        QTest::newRow("Ctrl+Alt+Es, then as Ctrl+Alt+C")
            << cyrillicEs << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << false
            << QList<int>{cyrillicEs, Qt::Key_C} << 1;
        QTest::newRow("taken as typed: asked once")
            << cyrillicEs << Qt::KeyboardModifiers(Qt::ControlModifier) << true << QList<int>{cyrillicEs}
            << 1;
        QTest::newRow("plain Es is a letter typed")
            << cyrillicEs << Qt::KeyboardModifiers() << false << QList<int>{cyrillicEs} << 1;
        QTest::newRow("Shift+Es is a letter typed")
            << cyrillicEs << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << QList<int>{cyrillicEs} << 1;
        QTest::newRow("Ctrl+C on a Latin layout")
            << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << QList<int>{Qt::Key_C}
            << 1;
    }
    void chordsOnLayoutsWithoutLatinLettersAreOfferedAsTheirLatinKey() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, takenAsTyped);
        QFETCH(QList<int>, commandsSee);
        QFETCH(int, heldSees);

        LocalKeyMonitor monitor;
        // The keyboard: a Russian layout, whose Es sits where C is.
        monitor.setLatinKeyReader([](const QKeyEvent& event) -> std::optional<Qt::Key> {
            if (event.key() == 0x0421)
                return Qt::Key_C;
            return std::nullopt;
        });
        QLineEdit field;
        QList<int> seen;
        int held = 0;
        auto heldKey = monitor.add(LocalKeyMonitor::Order::heldKey, [&](LocalKeyMonitor::Stage stage,
                                                                        QObject* receiver, QKeyEvent*) {
            held += stage == LocalKeyMonitor::Stage::press && LocalKeyMonitor::isWidget(receiver);
            return false;
        });
        auto commands =
            monitor.add(LocalKeyMonitor::Order::commands, [&](LocalKeyMonitor::Stage stage, QObject* receiver,
                                                              QKeyEvent* event) {
                if (stage != LocalKeyMonitor::Stage::press || !LocalKeyMonitor::isWidget(receiver))
                    return false;
                seen.append(event->key());
                return takenAsTyped || event->key() == Qt::Key_C;
            });
        // QTest types ASCII keys only: the press and release as a keyboard sends them.
        const QString text = modifiers & ~Qt::ShiftModifier ? QString() : QString(QChar(char16_t(key)));
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&field, &press);
        QApplication::sendEvent(&field, &release);
        QCOMPARE(seen, commandsSee);
        QCOMPARE(held, heldSees);
    }

    // Taken by no handler, such a chord reaches a text field as its Latin key: select all, copy
    // and paste work on a Russian layout as on a Latin one, and the held key still sees each once.
    void aTextFieldTakesChordsOnLayoutsWithoutLatinLettersAsTheirLatinKey() {
        constexpr int cyrillicEf = 0x0424; // on A
        constexpr int cyrillicEs = 0x0421; // on C
        constexpr int cyrillicEm = 0x041C; // on V
        LocalKeyMonitor monitor;
        monitor.setLatinKeyReader([](const QKeyEvent& event) -> std::optional<Qt::Key> {
            switch (event.key()) {
            case cyrillicEf:
                return Qt::Key_A;
            case cyrillicEs:
                return Qt::Key_C;
            case cyrillicEm:
                return Qt::Key_V;
            default:
                return std::nullopt;
            }
        });
        int held = 0;
        auto heldKey = monitor.add(LocalKeyMonitor::Order::heldKey, [&](LocalKeyMonitor::Stage stage,
                                                                        QObject* receiver, QKeyEvent*) {
            held += stage == LocalKeyMonitor::Stage::press && LocalKeyMonitor::isWidget(receiver);
            return false;
        });
        QLineEdit field(QStringLiteral("привет"));
        field.setCursorPosition(2);
        const auto chord = [&field](int key) {
            QKeyEvent claim(QEvent::ShortcutOverride, key, Qt::ControlModifier);
            QApplication::sendEvent(&field, &claim);
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
            QApplication::sendEvent(&field, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
            QApplication::sendEvent(&field, &release);
        };
        QApplication::clipboard()->clear();
        chord(cyrillicEf);
        QCOMPARE(field.selectedText(), QStringLiteral("привет"));
        chord(cyrillicEs);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("привет"));
        field.end(false);
        chord(cyrillicEm);
        QCOMPARE(field.text(), QStringLiteral("приветпривет"));
        QCOMPARE(held, 3);
    }
};

QTEST_MAIN(LocalKeyMonitorTest)
#include "tst_LocalKeyMonitor.moc"
