#include "TestEnvironment.h"

#include "Features/Overlay/Todo/TodoPageModel.h"
#include "Features/Todo/TodoStore.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using Tab = TodoPageModel::Tab;

namespace {

// A null zone unsets TZ so the system default applies again. tzset then makes the C library
// re-read TZ, so local-time conversions made after this call see the new zone.
void setTimeZone(const QByteArray& zone) {
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

} // namespace

// Registers Tab with the meta-type system; without this it could not be a QTest::addColumn type or
// be read back with QFETCH.
Q_DECLARE_METATYPE(TodoPageModel::Tab)

class TodoPageModelTest : public QObject {
    Q_OBJECT

private:
    // Owned in this order because the page holds references to the store and to the clock, and the
    // store holds the clock; cleanup() resets them from last to first.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TodoStore> m_store;
    std::unique_ptr<TodoPageModel> m_page;

    // Open tasks "A", "B", ... and done tasks "d1", "d2", ... (d1 the newest, so first on Done).
    void fill(int open, int done) {
        // Open tasks are all added at the same clock time, in the order "A", "B", "C"…
        for (int i = 0; i < open; ++i)
            m_store->add(QString(QChar(u'A' + i)));
        // Counts down so the highest-numbered done task is added first. The clock moves one second
        // before each add, so d1 gets the latest time. For example, fill(1, 2) adds "A" at t, "d2"
        // at t+1 s and "d1" at t+2 s, and leaves the clock at t+3 s.
        for (int i = done; i >= 1; --i) {
            m_env->clock().advanceSeconds(1.0);
            const QUuid id = m_store->add(QStringLiteral("d%1").arg(i));
            m_store->moveToDone(id);
        }
        // The final step puts "now" strictly after the newest task, so later actions never share a
        // timestamp with seeded ones.
        m_env->clock().advanceSeconds(1.0);
    }

    // Keeps the list order, so comparisons also check the order the model or store returns.
    QStringList texts(const QList<TodoItem>& items) const {
        QStringList result;
        for (const TodoItem& item : items)
            result.append(item.text);
        return result;
    }

    // Returns an empty string when nothing is focused. It returns "<gone>" when an id is still
    // focused but no longer in the store, which the "done: the only keeps its id" row relies on.
    QString focusedText() const {
        for (const TodoItem& item : m_store->items()) {
            if (item.id == m_page->focusedItemId())
                return item.text;
        }
        return m_page->focusedItemId().isNull() ? QString() : QStringLiteral("<gone>");
    }

    // 'U' and 'D' become Up and Down arrows, and any other character is skipped. Each arrow must
    // be taken by handleKey, or the test fails.
    void press(const QString& keys) {
        for (QChar key : keys) {
            if (key == u'U')
                QVERIFY(m_page->handleKey(Qt::Key_Up, Qt::NoModifier));
            else if (key == u'D')
                QVERIFY(m_page->handleKey(Qt::Key_Down, Qt::NoModifier));
        }
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no test sees tasks or focus left by
    // another. The store gets the clock and an empty second dependency.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), {}});
        m_page = std::make_unique<TodoPageModel>(TodoPageModel::Dependencies{*m_store, m_env->clock()});
    }
    // The page goes first because it refers to the store and the clock. Unsetting TZ keeps a zone
    // set by theDayTurnsAtLocalMidnight from leaking into later tests.
    void cleanup() {
        m_page.reset();
        m_store.reset();
        m_env.reset();
        setTimeZone(QByteArray());
    }

    // The input gets focus 100 ms after appear(): still unfocused at 99 ms, focused at 100 ms.
    void appearingFocusesTheInputShortlyAfter() {
        QCOMPARE(m_page->selectedTab(), Tab::Todos);
        m_page->appear();
        QVERIFY(!m_page->isInputFocused());
        m_env->clock().advance(99);
        QVERIFY(!m_page->isInputFocused());
        m_env->clock().advance(1);
        QVERIFY(m_page->isInputFocused());
    }

    // Keys quicker than the field's delayed focus (auto-type, a fast typist) keep where they led.
    void aKeyBeforeTheDelayedFocusKeepsItsPlace_data() {
        QTest::addColumn<bool>("switchTab"); // the delay after a tab switch rather than after appearing
        QTest::newRow("after appearing") << false;
        QTest::newRow("after a tab switch") << true;
    }
    // In the tab-switch row, the first 0.1 s lets the appear delay run out. Switching away and
    // back then starts a fresh delay. In both rows the Down press lands before the delay ends, and
    // a full second later the input is still unfocused with "A" kept. The key cancels the pending
    // focus.
    void aKeyBeforeTheDelayedFocusKeepsItsPlace() {
        QFETCH(bool, switchTab);
        fill(2, 0);
        m_page->appear();
        if (switchTab) {
            m_env->clock().advanceSeconds(0.1);
            m_page->selectTab(Tab::Done);
            m_page->selectTab(Tab::Todos);
        }
        QVERIFY(!m_page->isInputFocused());
        press(QStringLiteral("D"));
        m_env->clock().advanceSeconds(1.0);
        QVERIFY(!m_page->isInputFocused());
        QCOMPARE(focusedText(), QStringLiteral("A"));
    }

    // On To-Dos the input field sits at both ends of the walk. With three tasks, "DDDDU" goes A,
    // B, C, back to the input, then Up to C. With nothing focused, Down picks the first task and
    // Up the last. The Done tab has no input, so the walk stops at the ends instead of wrapping.
    void focusWalk_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inputFocused");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focused"); // text of the focused task, empty for none
        QTest::addColumn<bool>("inputFocusedAfter");

        QTest::newRow("down from the input") << Tab::Todos << 3 << true << "D"
                                             << "A" << false;
        QTest::newRow("down twice") << Tab::Todos << 3 << true << "DD"
                                    << "B" << false;
        QTest::newRow("down past the last back to the input") << Tab::Todos << 3 << true << "DDDD"
                                                              << "" << true;
        QTest::newRow("up from the input to the last") << Tab::Todos << 3 << true << "DDDDU"
                                                       << "C" << false;
        QTest::newRow("up from the first to the input") << Tab::Todos << 3 << true << "DU"
                                                        << "" << true;
        QTest::newRow("down with nothing focused") << Tab::Todos << 3 << false << "D"
                                                   << "A" << false;
        QTest::newRow("up with nothing focused") << Tab::Todos << 3 << false << "U"
                                                 << "C" << false;
        QTest::newRow("empty list, input focused") << Tab::Todos << 0 << true << "DUDU"
                                                   << "" << true;
        QTest::newRow("empty list, nothing focused") << Tab::Todos << 0 << false << "DU"
                                                     << "" << false;
        QTest::newRow("done: up focuses the last") << Tab::Done << 3 << false << "U"
                                                   << "d3" << false;
        QTest::newRow("done: down focuses the first") << Tab::Done << 3 << false << "D"
                                                      << "d1" << false;
        QTest::newRow("done: up on the first stays") << Tab::Done << 3 << false << "DU"
                                                     << "d1" << false;
        QTest::newRow("done: down on the last stays") << Tab::Done << 3 << false << "UD"
                                                      << "d3" << false;
        QTest::newRow("done: walk down") << Tab::Done << 3 << false << "DDD"
                                         << "d3" << false;
        QTest::newRow("done: empty") << Tab::Done << 0 << false << "UDDU"
                                     << "" << false;
    }
    void focusWalk() {
        QFETCH(Tab, tab);
        QFETCH(int, count);
        QFETCH(bool, inputFocused);
        QFETCH(QString, keys);
        QFETCH(QString, focused);
        QFETCH(bool, inputFocusedAfter);

        // Only the tab under test gets tasks, so the other tab's list cannot affect the walk.
        fill(tab == Tab::Todos ? count : 0, tab == Tab::Done ? count : 0);
        m_page->selectTab(tab);
        // Lets any delayed input focus from the tab switch fire first, so setInputFocused sets the
        // starting state for good.
        m_env->clock().advanceSeconds(1.0);
        m_page->setInputFocused(inputFocused);
        press(keys);
        QCOMPARE(focusedText(), focused);
        QCOMPARE(m_page->isInputFocused(), inputFocusedAfter);
    }

    // fill(1, 2) leaves "d1" first on Done. One Down focuses it, which must emit exactly one
    // scroll request carrying its id.
    void doneFocusScrollsToTheTask() {
        fill(1, 2);
        m_page->selectTab(Tab::Done);
        QSignalSpy scroll(m_page.get(), &TodoPageModel::scrollToItemRequested);
        press("D");
        QCOMPARE(scroll.size(), 1);
        QCOMPARE(scroll.at(0).at(0).toUuid(), m_store->done().first().id);
    }

    // The clock moves 0.1 s so the appear delay has already focused the input before typing.
    void returnCreatesOneTrimmedTask() {
        fill(1, 0);
        m_page->appear();
        m_env->clock().advanceSeconds(0.1);
        m_page->setNewItemText(QStringLiteral("  buy milk \n"));
        // The field's own submit and the page's Return key both see the one key press.
        QVERIFY(m_page->handleKey(Qt::Key_Return, Qt::NoModifier));
        // The page's Return has already created the task and cleared the text. The field's own
        // submit then calls createNewItem, which returns false and adds nothing, so one key press
        // makes only one task.
        QVERIFY(!m_page->createNewItem());
        QCOMPARE(texts(m_store->todos()), (QStringList{"A", "buy milk"}));
        QCOMPARE(m_page->newItemText(), QString());

        // After a task is created, the input refocuses 50 ms later: unfocused at 49 ms, focused at
        // 50 ms.
        m_page->setInputFocused(false);
        m_env->clock().advance(49);
        QVERIFY(!m_page->isInputFocused());
        m_env->clock().advance(1);
        QVERIFY(m_page->isInputFocused());
        QCOMPARE(m_page->hintText(), QStringLiteral("Right swipe to mark done"));
    }

    void blankOrUnfocusedReturnCreatesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inputFocused");
        QTest::addColumn<Tab>("tab");
        QTest::newRow("blank") << QStringLiteral(" \n\t ") << true << Tab::Todos;
        QTest::newRow("input not focused") << QStringLiteral("task") << false << Tab::Todos;
        QTest::newRow("done tab") << QStringLiteral("task") << true << Tab::Done;
    }
    // Keypad Enter counts as Return here. The return value is not checked, only that no task is
    // created and the typed text is left as it was.
    void blankOrUnfocusedReturnCreatesNothing() {
        QFETCH(QString, text);
        QFETCH(bool, inputFocused);
        QFETCH(Tab, tab);
        m_page->selectTab(tab);
        m_page->setInputFocused(inputFocused);
        m_page->setNewItemText(text);
        m_page->handleKey(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(m_store->items().isEmpty());
        QCOMPARE(m_page->newItemText(), text);
    }

    // On the focused task, Space presses its tick and Return opens its editor (the open tasks'
    // only: a done task's text is not edited), as a click on them does; with the input field
    // focused, or no task of the tab focused, neither touches a task.
    void spaceAndReturnOnTheFocusedTask_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<QString>("walk"); // arrows before the key
        QTest::addColumn<bool>("inputFocused");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("ticked"); // the task whose tick is pressed
        QTest::addColumn<QString>("edited"); // the task whose editor opens
        QTest::addColumn<bool>("taken");
        const int space = Qt::Key_Space;
        const int ret = Qt::Key_Return;
        QTest::newRow("Space on an open task") << Tab::Todos << "DD" << true << space << "B"
                                               << "" << true;
        QTest::newRow("Return on an open task") << Tab::Todos << "DD" << true << ret << ""
                                                << "B" << true;
        QTest::newRow("Space on a done task") << Tab::Done << "D" << false << space << "d1"
                                              << "" << true;
        QTest::newRow("Return on a done task") << Tab::Done << "D" << false << ret << ""
                                               << "" << true;
        QTest::newRow("Space in the input field") << Tab::Todos << "" << true << space << ""
                                                  << "" << false;
        QTest::newRow("Return in the input field") << Tab::Todos << "" << true << ret << ""
                                                   << "" << true;
        QTest::newRow("Space with no task focused") << Tab::Todos << "" << false << space << ""
                                                    << "" << false;
    }
    // Uses three open and two done tasks. The "walk" arrows run after the input state is set, so
    // "DD" on To-Dos moves from the input to "B".
    void spaceAndReturnOnTheFocusedTask() {
        QFETCH(Tab, tab);
        QFETCH(QString, walk);
        QFETCH(bool, inputFocused);
        QFETCH(int, key);
        QFETCH(QString, ticked);
        QFETCH(QString, edited);
        QFETCH(bool, taken);
        fill(3, 2);
        m_page->selectTab(tab);
        m_env->clock().advanceSeconds(1.0);
        m_page->setInputFocused(inputFocused);
        press(walk);
        QSignalSpy ticks(m_page.get(), &TodoPageModel::tickRequested);
        QSignalSpy edits(m_page.get(), &TodoPageModel::editRequested);
        QCOMPARE(m_page->handleKey(key, Qt::NoModifier), taken);
        // Maps the first id the spy recorded to its task text, or an empty string if the signal
        // never fired. An empty expectation therefore means "not emitted".
        const auto textOf = [this](const QSignalSpy& spy) {
            for (const TodoItem& item : m_store->items()) {
                if (!spy.isEmpty() && item.id == spy.at(0).at(0).toUuid())
                    return item.text;
            }
            return QString();
        };
        QCOMPARE(textOf(ticks), ticked);
        QCOMPARE(textOf(edits), edited);
        // Ticking and editing are only requested through signals, so the open list must still hold
        // all three tasks.
        QCOMPARE(m_store->todos().size(), 3); // nothing created, nothing moved
    }

    // Ctrl+Backspace deletes the focused task and moves focus to the next one, or to the previous
    // one when the last is deleted. For example, on "A", "B", "C", deleting "B" leaves "A", "C"
    // with focus on "C". Emptying To-Dos hands focus to the input. Emptying Done keeps the deleted
    // id focused, so focusedText reports "<gone>".
    void ctrlBackspace_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("keys"); // focus walk that picks the task
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("focusedAfter");
        QTest::addColumn<bool>("inputFocusedAfter");

        QTest::newRow("todos: second of three")
            << Tab::Todos << 3 << "DD" << QStringList{"A", "C"} << "C" << false;
        QTest::newRow("todos: the last") << Tab::Todos << 3 << "U" << QStringList{"A", "B"} << "B" << false;
        QTest::newRow("todos: the only") << Tab::Todos << 1 << "D" << QStringList{} << "" << true;
        QTest::newRow("done: second of three")
            << Tab::Done << 3 << "DD" << QStringList{"d1", "d3"} << "d3" << false;
        QTest::newRow("done: the last") << Tab::Done << 3 << "U" << QStringList{"d1", "d2"} << "d2" << false;
        QTest::newRow("done: the only keeps its id")
            << Tab::Done << 1 << "D" << QStringList{} << "<gone>" << false;
        QTest::newRow("nothing focused") << Tab::Todos << 2 << "" << QStringList{"A", "B"} << "" << false;
    }
    // The key is taken even in the "nothing focused" row, where no task is removed.
    void ctrlBackspace() {
        QFETCH(Tab, tab);
        QFETCH(int, count);
        QFETCH(QString, keys);
        QFETCH(QStringList, remaining);
        QFETCH(QString, focusedAfter);
        QFETCH(bool, inputFocusedAfter);

        fill(tab == Tab::Todos ? count : 0, tab == Tab::Done ? count : 0);
        m_page->selectTab(tab);
        m_env->clock().advanceSeconds(1.0);
        m_page->setInputFocused(false);
        press(keys);
        QVERIFY(m_page->handleKey(Qt::Key_Backspace, Qt::ControlModifier));
        QCOMPARE(texts(m_page->items()), remaining);
        QCOMPARE(focusedText(), focusedAfter);
        QCOMPARE(m_page->isInputFocused(), inputFocusedAfter);
    }

    // "A" is focused on To-Dos, but the Done tab is on screen. The key is still taken, yet all
    // three tasks remain and focus stays on "A".
    void ctrlBackspaceSparesTasksNotOnScreen() {
        fill(2, 1);
        m_page->setInputFocused(false);
        press("D"); // "A" on the To-Dos tab
        m_page->selectTab(Tab::Done);
        QVERIFY(m_page->handleKey(Qt::Key_Backspace, Qt::ControlModifier));
        QCOMPARE(m_store->items().size(), 3);
        QCOMPARE(focusedText(), QStringLiteral("A"));
    }

    // A task focus left over from the walk does not count once the input is focused again.
    // handleKey returns false so the field can delete a word itself, and the store is untouched.
    void ctrlBackspaceInTheInputFieldEditsText() {
        fill(2, 0);
        m_page->setInputFocused(false);
        press("D");
        m_page->setInputFocused(true); // the user clicked back into the field
        QVERIFY(!m_page->handleKey(Qt::Key_Backspace, Qt::ControlModifier));
        QCOMPARE(m_store->items().size(), 2);
    }

    // The context-menu key (or Shift+F10) on the focused task offers its swipes: the chosen one
    // does what the swipe does, and the keys go on to the next task, as after Ctrl+Backspace.
    void theMenuKeysOfferTheFocusedTasksSwipes_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<QString>("keys"); // focus walk that picks the task
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("todos");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QString>("focusedAfter");
        const int menu = Qt::Key_Menu;
        const int f10 = Qt::Key_F10;
        QTest::newRow("to-dos: Mark Done")
            << Tab::Todos << "DD" << menu << QStringList{"Mark Done"} << "Mark Done" << QStringList{"A", "C"}
            << QStringList{"B", "d1", "d2", "d3"} << "C";
        QTest::newRow("to-dos: Shift+F10")
            << Tab::Todos << "U" << f10 << QStringList{"Mark Done"} << "Mark Done" << QStringList{"A", "B"}
            << QStringList{"C", "d1", "d2", "d3"} << "B";
        QTest::newRow("done: Move Back to To-Dos")
            << Tab::Done << "DD" << menu << QStringList{"Move Back to To-Dos", "Delete"}
            << "Move Back to To-Dos" << QStringList{"A", "B", "C", "d2"} << QStringList{"d1", "d3"} << "d3";
        QTest::newRow("done: Delete")
            << Tab::Done << "U" << f10 << QStringList{"Move Back to To-Dos", "Delete"} << "Delete"
            << QStringList{"A", "B", "C"} << QStringList{"d1", "d2"} << "d2";
    }
    // With three open and three done tasks, "DD" picks the second and "U" the last. Shift+F10
    // needs the Shift modifier, while the Menu key goes with none.
    void theMenuKeysOfferTheFocusedTasksSwipes() {
        QFETCH(Tab, tab);
        QFETCH(QString, keys);
        QFETCH(int, menuKey);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        QFETCH(QStringList, todos);
        QFETCH(QStringList, done);
        QFETCH(QString, focusedAfter);
        fill(3, 3);
        m_page->selectTab(tab);
        m_env->clock().advanceSeconds(1.0);
        m_page->setInputFocused(false);
        press(keys);
        QSignalSpy asked(m_page.get(), &TodoPageModel::actionsRequested);
        const Qt::KeyboardModifiers modifiers = menuKey == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier;
        QVERIFY(m_page->handleKey(menuKey, modifiers));
        QCOMPARE(asked.size(), 1);
        // The signal's id must be the focused task. Its actions come from rowActions(id), and the
        // chosen one is found by its text.
        const QUuid id = asked.at(0).at(0).value<QUuid>();
        QCOMPARE(id, m_page->focusedItemId());
        QStringList texts;
        std::function<void()> run;
        for (const RowAction& action : m_page->rowActions(id)) {
            texts.append(action.text);
            if (action.text == chosen)
                run = action.run;
        }
        QCOMPARE(texts, offered);
        QVERIFY(run);
        run();
        QCOMPARE(this->texts(m_store->todos()), todos);
        // Only the size and the members of the done list are checked, so the order the store keeps
        // done tasks in after the action does not matter. To-Dos is compared in order: a task
        // moved back is appended at the end.
        QCOMPARE(this->texts(m_store->done()).size(), done.size());
        for (const QString& each : done)
            QVERIFY2(this->texts(m_store->done()).contains(each), qPrintable(each));
        QCOMPARE(focusedText(), focusedAfter);
    }

    // In the input field, and with no task focused, the keys are the field's own menu.
    void theMenuKeysLeaveTheInputField() {
        fill(2, 0);
        m_page->setInputFocused(true);
        QSignalSpy asked(m_page.get(), &TodoPageModel::actionsRequested);
        QVERIFY(!m_page->handleKey(Qt::Key_Menu, Qt::NoModifier));
        QVERIFY(!m_page->handleKey(Qt::Key_F10, Qt::ShiftModifier));
        m_page->setInputFocused(false);
        QVERIFY(!m_page->handleKey(Qt::Key_Menu, Qt::NoModifier));
        QCOMPARE(asked.size(), 0);
    }

    // Selecting the tab already shown emits nothing. Leaving To-Dos drops the input focus, and
    // coming back refocuses it only after another 0.1 s. That makes two change signals in all.
    void tabsMoveTheInputFocus() {
        m_page->appear();
        m_env->clock().advanceSeconds(0.1);
        QSignalSpy tabChanges(m_page.get(), &TodoPageModel::selectedTabChanged);
        m_page->selectTab(Tab::Todos);
        QCOMPARE(tabChanges.size(), 0);
        m_page->selectTab(Tab::Done);
        QVERIFY(!m_page->isInputFocused());
        m_page->selectTab(Tab::Todos);
        QVERIFY(!m_page->isInputFocused());
        m_env->clock().advanceSeconds(0.1);
        QVERIFY(m_page->isInputFocused());
        QCOMPARE(tabChanges.size(), 2);
    }

    // "A" and "d1" are kept by id so the same rows can be used after they move between lists.
    void rowActionsDependOnTheTab() {
        fill(2, 1);
        const QUuid a = m_store->todos().at(0).id;
        const QUuid d1 = m_store->done().at(0).id;
        m_page->swipeRowLeft(a);
        m_page->toggleRow(a);
        QVERIFY(m_store->todos().at(0).isChecked);
        // On To-Dos, a right swipe takes "A" out of the open list, so "A" is now on Done.
        m_page->swipeRowRight(a);
        QCOMPARE(texts(m_store->todos()), QStringList{"B"});

        // On Done the hint changes. Toggling "d1" leaves it done, and a left swipe moves it to the
        // end of To-Dos.
        m_page->selectTab(Tab::Done);
        QCOMPARE(m_page->hintText(), QStringLiteral("Left swipe to move back • Right swipe to delete"));
        m_page->toggleRow(d1);
        QVERIFY(m_store->done().contains(m_store->items().at(2)));
        m_page->swipeRowLeft(d1);
        QCOMPARE(texts(m_store->todos()), (QStringList{"B", "d1"}));
        // "A" went to Done earlier, and a right swipe on the Done tab deletes it outright, leaving
        // only "B" and "d1" in the store.
        m_page->swipeRowRight(a);
        QCOMPARE(texts(m_store->items()), (QStringList{"B", "d1"}));

        // A tap while the Done tab is shown only sets the hover and leaves keyboard focus empty.
        m_page->tapRow(d1);
        QCOMPARE(m_page->hoverItemId(), d1);
        QVERIFY(m_page->focusedItemId().isNull());
    }

    // On To-Dos a tap moves keyboard focus to the row and away from the input. Hover is set and
    // cleared separately, per row.
    void tappingAnOpenRowFocusesIt() {
        fill(2, 0);
        m_page->setInputFocused(true);
        const QUuid b = m_store->todos().at(1).id;
        m_page->tapRow(b);
        QCOMPARE(m_page->focusedItemId(), b);
        QVERIFY(!m_page->isInputFocused());
        m_page->setHovered(b, true);
        QCOMPARE(m_page->hoverItemId(), b);
        m_page->setHovered(b, false);
        QVERIFY(m_page->hoverItemId().isNull());
    }

    // Escape is taken and asks once to close, while a plain letter is not taken so it can reach
    // the input.
    void escapeAsksToClose() {
        QSignalSpy close(m_page.get(), &TodoPageModel::closeRequested);
        QVERIFY(m_page->handleKey(Qt::Key_Escape, Qt::NoModifier));
        QCOMPARE(close.size(), 1);
        QVERIFY(!m_page->handleKey(Qt::Key_A, Qt::NoModifier));
    }

    // Each row gives the time left until the next local midnight. At 23:00 UTC that is 1 h, or
    // 3,600,000 ms, and at 23:59:30 it is 30 s. On the Berlin spring-change day the clock skips an
    // hour, so from 00:30 only 22.5 h remain. On the autumn-change day the clock repeats an hour,
    // giving 24.5 h.
    void theDayTurnsAtLocalMidnight_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now"); // local wall-clock time
        QTest::addColumn<qint64>("untilMidnightMs");

        const auto at = [](int y, int m, int d, int h, int min, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        QTest::newRow("an evening") << QByteArray("UTC") << at(2026, 5, 10, 23, 0) << qint64(3600000);
        QTest::newRow("new year's eve") << QByteArray("UTC") << at(2025, 12, 31, 23, 59, 30) << qint64(30000);
        QTest::newRow("the 23 h day of the spring change")
            << QByteArray("Europe/Berlin") << at(2026, 3, 29, 0, 30) << qint64(22.5 * 3600000);
        QTest::newRow("the 25 h day of the autumn change")
            << QByteArray("Europe/Berlin") << at(2026, 10, 25, 0, 30) << qint64(24.5 * 3600000);
    }
    void theDayTurnsAtLocalMidnight() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(qint64, untilMidnightMs);
        setTimeZone(zone);
        // The wall-clock time is read as local time in the zone just set, so the same date and
        // time become a different instant per row.
        m_env->clock().setNow(Timestamp::fromDateTime(QDateTime(now.date(), now.time(), Qt::LocalTime)));
        // The page is rebuilt after the zone and "now" change, so its midnight timer is set from
        // them rather than from the page made in init().
        m_page = std::make_unique<TodoPageModel>(TodoPageModel::Dependencies{*m_store, m_env->clock()});
        QSignalSpy day(m_page.get(), &TodoPageModel::dayChanged);

        m_env->clock().advance(untilMidnightMs - 1);
        QCOMPARE(day.size(), 0);
        m_env->clock().advance(1);
        QCOMPARE(day.size(), 1);
        // And again a day later, with nothing else happening in between.
        m_env->clock().advance(24 * 3600000 - 1);
        QCOMPARE(day.size(), 1);
        m_env->clock().advance(1);
        QCOMPARE(day.size(), 2);
    }
};

// Runs the tests with a core application only, no GUI. The .moc include is needed because the
// Q_OBJECT test class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TodoPageModelTest)
#include "tst_TodoPageModel.moc"
