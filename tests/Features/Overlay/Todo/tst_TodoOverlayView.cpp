#include "FakeOverlayPanel.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Todo/TodoInputBox.h"
#include "Features/Overlay/Todo/TodoOverlayView.h"
#include "Features/Overlay/Todo/TodoRow.h"
#include "Features/Overlay/Todo/TodoRowList.h"
#include "Features/Overlay/Todo/TodoTabBar.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Views/Animation/ScrollAnimator.h"
#include "Views/Controls/EmptyState.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/PanelPalette.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

// Sends the press and release straight to the widget with QApplication::sendEvent, so the given
// widget receives them at the local point without a lookup of which child lies under that point.
void click(QWidget* widget, QPoint local) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Presses at start, moves halfway and then the full dx with the left button held, and releases
// there; the tests use +80 on an open row to mark it done and -80 on a done row to move it back.
void swipe(QWidget* widget, QPoint start, int dx) {
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
}

// Reduces tasks to their texts so that lists can be compared as plain string lists.
QStringList texts(const QList<TodoItem>& items) {
    QStringList result;
    for (const TodoItem& item : items)
        result.append(item.text);
    return result;
}

} // namespace

// Each test builds its own store in init() and opens the page itself, so it can fill the store
// before the page first lays out its rows.
class TodoOverlayViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TodoStore> m_store;
    FakeOverlayPanel m_panel;
    // Owned here and reset in cleanup() before the store, since the view refers to the store.
    std::unique_ptr<TodoOverlayView> m_view;
    // How many times the page has called its close callback.
    int m_closes = 0;

    // The page gets the store, the clock, the fake panel and the colour scheme, and a callback
    // that counts closes.
    void open() {
        m_view = std::make_unique<TodoOverlayView>(
            TodoOverlayView::Dependencies{*m_store, m_env->clock(), m_panel, m_env->scheme()},
            [this] { ++m_closes; });
        // A fixed 420 by 560 size keeps row counts and scroll ranges the same on every run.
        m_view->resize(420, 560);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The page must be the active window for the input field's focus to count as real keyboard
        // focus.
        QApplication::setActiveWindow(m_view.get());
        m_env->clock().advanceSeconds(0.1); // the page focuses its input shortly after appearing
        QTRY_VERIFY(m_view->inputField()->hasFocus());
    }

private Q_SLOTS:
    // The store gets the test clock and an empty second dependency.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), {}});
        m_closes = 0;
    }
    void cleanup() {
        m_view.reset();
        m_store.reset();
        m_env.reset();
    }

    // One task already exists, so the new one must be appended after it.
    void oneReturnCreatesOneTrimmedTask() {
        m_store->add(QStringLiteral("first"));
        open();
        QTest::keyClicks(m_view->inputField(), QStringLiteral("  buy milk  "));
        QTest::keyClick(m_view->inputField(), Qt::Key_Return);
        // The leading and trailing spaces are trimmed from the stored text.
        QCOMPARE(texts(m_store->todos()), (QStringList{"first", "buy milk"}));
        QCOMPARE(m_view->inputField()->text(), QString());
        QCOMPARE(m_view->openList()->rows().size(), 2);
        // With a task open, the hint tells how to mark it done.
        QCOMPARE(m_view->hintLabel()->text(), QStringLiteral("Right swipe to mark done"));

        // Text of only spaces creates no task, even with Enter, and stays in the field instead of
        // being cleared.
        QTest::keyClicks(m_view->inputField(), QStringLiteral("   "));
        QTest::keyClick(m_view->inputField(), Qt::Key_Enter);
        QCOMPARE(m_store->items().size(), 2);
        QCOMPARE(m_view->inputField()->text(), QStringLiteral("   "));
    }

    // A tab without tasks says so and what to do, as the other pages' empty lists do; the first
    // task takes its place.
    void anEmptyTabSaysWhatToDo() {
        open();
        // The list is hidden while the empty state shows, and the other way round after the first
        // task.
        QVERIFY(m_view->openEmptyState()->isVisible());
        QCOMPARE(m_view->openEmptyState()->titleLabel()->text(), QStringLiteral("No tasks yet"));
        QVERIFY(!m_view->openList()->isVisible());
        QTest::keyClicks(m_view->inputField(), QStringLiteral("buy milk"));
        QTest::keyClick(m_view->inputField(), Qt::Key_Return);
        QVERIFY(!m_view->openEmptyState()->isVisible());
        QVERIFY(m_view->openList()->isVisible());

        m_view->model().selectTab(TodoPageModel::Tab::Done);
        QVERIFY(m_view->doneEmptyState()->isVisible());
        QCOMPARE(m_view->doneEmptyState()->titleLabel()->text(), QStringLiteral("Nothing done yet"));
        // Moving the task through the store hides the Done tab's empty state at once, without the
        // page doing anything.
        m_store->moveToDone(m_store->todos().first().id);
        QVERIFY(!m_view->doneEmptyState()->isVisible());
    }

    void arrowsAndCtrlBackspaceFromTheKeyboard() {
        for (const char* text : {"A", "B", "C"})
            m_store->add(QString::fromLatin1(text));
        open();
        // Down in the field takes the keyboard into the list and marks the first task, A.
        QTest::keyClick(m_view->inputField(), Qt::Key_Down);
        QVERIFY(!m_view->inputField()->hasFocus());
        // Later keys go to the page itself, which moves the mark to B.
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_view->model().focusedItemId(), m_store->todos().at(1).id);
        // Ctrl+Backspace on the page deletes the marked B, and the mark passes to C, now at index
        // 1.
        QTest::keyClick(m_view.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(texts(m_store->todos()), (QStringList{"A", "C"}));
        QCOMPARE(m_view->model().focusedItemId(), m_store->todos().at(1).id);

        // In the input field Ctrl+Backspace deletes a word, never a task.
        QTest::keyClick(m_view.get(), Qt::Key_Down); // past the last: back to the field
        QTRY_VERIFY(m_view->inputField()->hasFocus());
        QTest::keyClicks(m_view->inputField(), QStringLiteral("two words"));
        QTest::keyClick(m_view->inputField(), Qt::Key_Backspace, Qt::ControlModifier);
        // QLineEdit deletes the word before the cursor, so "two words" becomes "two ".
        QCOMPARE(m_view->inputField()->text(), QStringLiteral("two "));
        QCOMPARE(m_store->items().size(), 2);
    }

    void escapeAndTheCloseButtonCallOnClose() {
        open();
        // Escape closes from the input field and from the page alike, one callback call each.
        QTest::keyClick(m_view->inputField(), Qt::Key_Escape);
        QCOMPARE(m_closes, 1);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(m_closes, 2);
    }

    void rowsAreUpdatedInPlaceAndAnOpenEditorSurvives() {
        m_store->add(QStringLiteral("buy"));
        m_store->add(QStringLiteral("other"));
        open();
        TodoRow* row = m_view->openList()->rows().first();
        // A click on the middle of the text opens the row's editor and takes the focus from the
        // input field.
        click(row, row->textRect().center());
        QVERIFY(row->isEditing());
        QVERIFY(!m_view->model().isInputFocused());

        // end(false) puts the cursor after the text without selecting, so the typed " milk" is
        // appended.
        row->editor()->end(false);
        QTest::keyClicks(row->editor(), QStringLiteral(" milk"));
        QCOMPARE(row->editor()->text(), QStringLiteral("buy milk"));
        // The store follows each keystroke, before any Return.
        QCOMPARE(m_store->todos().first().text, QStringLiteral("buy milk"));

        // Changes elsewhere in the list leave this row, its editor and its text alone.
        m_store->toggleCheck(m_store->todos().at(1).id);
        m_store->add(QStringLiteral("third"));
        QCOMPARE(m_view->openList()->rows().first(), row);
        QVERIFY(row->isEditing());
        QCOMPARE(row->editor()->text(), QStringLiteral("buy milk"));
        QCOMPARE(m_view->openList()->rows().size(), 3);

        QTest::keyClick(row->editor(), Qt::Key_Return);
        QVERIFY(!row->isEditing());
        QCOMPARE(m_store->items().size(), 3); // Return in a row editor creates nothing
    }

    // While the text changes, the edited row keeps its top and may only grow, so the editor never
    // leaves the view.
    void theRowStaysOnScreenWhileEditing() {
        m_store->add(QStringLiteral("buy"));
        m_store->add(QStringLiteral("other"));
        open();
        TodoRow* row = m_view->openList()->rows().first();
        const QRect before = row->geometry();
        click(row, row->textRect().center());
        QVERIFY(row->isEditing());
        row->editor()->end(false);
        for (const char* keys : {" m", "ilk"}) {
            QTest::keyClicks(row->editor(), QString::fromLatin1(keys));
            // Lets the layout run after each batch of keys before the geometry is checked.
            QCoreApplication::processEvents();
            QVERIFY(row->isVisible());
            QCOMPARE(m_view->openList()->rows().first(), row);
            QCOMPARE(row->geometry().top(), before.top());
            QVERIFY(row->height() >= before.height());
            QVERIFY(row->editor()->isVisible());
        }
        QCOMPARE(m_store->todos().first().text, QStringLiteral("buy milk"));
    }

    void upAndDownMarkTheFocusedTask() {
        for (const char* text : {"A", "B"})
            m_store->add(QString::fromLatin1(text));
        open();
        const QList<TodoRow*> rows = m_view->openList()->rows();
        // No task is marked while the input field has the keyboard.
        QVERIFY(!rows.at(0)->isFocusMarked() && !rows.at(1)->isFocusMarked());
        QTest::keyClick(m_view->inputField(), Qt::Key_Down);
        QVERIFY(rows.at(0)->isFocusMarked());
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QVERIFY(!rows.at(0)->isFocusMarked());
        QVERIFY(rows.at(1)->isFocusMarked());
        QTest::keyClick(m_view.get(), Qt::Key_Down); // back to the field: no task marked
        QVERIFY(!rows.at(0)->isFocusMarked() && !rows.at(1)->isFocusMarked());

        // A click beside the text marks the task instead of opening its editor.
        click(rows.at(1), QPoint(rows.at(1)->width() - 20, rows.at(1)->height() / 2));
        QVERIFY(!rows.at(1)->isEditing());
        QCOMPARE(m_view->model().focusedItemId(), m_store->todos().at(1).id);
        QVERIFY(rows.at(1)->isFocusMarked());
    }

    // Return opens the focused task's editor, as a click on its text does; the Return that ends
    // the editing gives the keyboard back to the page and opens nothing again. Space ticks it.
    void returnEditsAndSpaceTicksTheFocusedTask() {
        for (const char* text : {"A", "B"})
            m_store->add(QString::fromLatin1(text));
        open();
        QTest::keyClick(m_view->inputField(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        // The row is looked up by the task's id, so it is the row of B whatever its index.
        TodoRow* row = m_view->openList()->row(m_store->todos().at(1).id);
        QVERIFY(row);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY(row->isEditing());
        // The editor takes the focus a little later, hence the wait.
        QTRY_VERIFY(row->editor()->hasFocus());
        QTest::keyClicks(row->editor(), QStringLiteral("ee"));
        QCOMPARE(m_store->todos().at(1).text, QStringLiteral("Bee"));
        QTest::keyClick(row->editor(), Qt::Key_Return);
        QVERIFY(!row->isEditing());
        // After the editor's Return the page has the keyboard again and B is still the focused
        // task.
        QVERIFY(m_view->hasFocus());
        QCOMPARE(m_view->model().focusedItemId(), m_store->todos().at(1).id);

        // Space ticks and unticks the focused task in the store and on its row, and never opens
        // its editor.
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(m_store->todos().at(1).isChecked);
        QVERIFY(row->isTicked());
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(!m_store->todos().at(1).isChecked);
        QVERIFY(!row->isEditing());
    }

    // Out of 3000 tasks only the rows in view are made, between 5 and 60 of them for a 560-pixel
    // page.
    void aLongListMakesRowsOnlyForWhatIsInView() {
        for (int i = 0; i < 3000; ++i)
            m_store->add(QStringLiteral("task %1").arg(i));
        open();
        auto* scroll = qobject_cast<QScrollArea*>(m_view->openList()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        const int shown = int(m_view->openList()->rows().size());
        QVERIFY2(shown > 5 && shown < 60, qPrintable(QString::number(shown)));
        // The scroll range still covers all 3000 tasks at more than 30 pixels each, not just the
        // rows that were made.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 3000 * 30);

        // Up from the field marks the last task: the list brings it into view.
        QTest::keyClick(m_view->inputField(), Qt::Key_Up);
        const QUuid last = m_store->todos().last().id;
        QCOMPARE(m_view->model().focusedItemId(), last);
        TodoRow* row = m_view->openList()->row(last);
        QVERIFY(row);
        QVERIFY(row->isFocusMarked());
        // The row's rectangle in viewport coordinates must lie wholly inside the viewport.
        const QRect inViewport(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        QVERIFY(scroll->viewport()->rect().contains(inViewport));
        // Scrolling to the end still makes rows only for what is in view.
        QVERIFY(m_view->openList()->rows().size() < 60);

        // Deleting it from the keyboard marks the one before, also in view.
        QTest::keyClick(m_view.get(), Qt::Key_Backspace, Qt::ControlModifier);
        // One task is gone, and the mark and the view pass to the new last task.
        QCOMPARE(m_store->todos().size(), 2999);
        TodoRow* before = m_view->openList()->row(m_store->todos().last().id);
        QVERIFY(before && before->isFocusMarked());
    }

    void swipingMovesBetweenTabs() {
        m_store->add(QStringLiteral("task"));
        open();
        TodoRow* row = m_view->openList()->rows().first();
        // An 80-pixel swipe to the right moves the task to Done; its row leaves the open list a
        // little later, hence the wait.
        swipe(row, row->textRect().center(), 80);
        QCOMPARE(m_store->done().size(), 1);
        QTRY_VERIFY(m_view->openList()->rows().isEmpty());

        m_view->model().selectTab(TodoPageModel::Tab::Done);
        // The Done tab does not put the keyboard in the input field.
        QVERIFY(!m_view->inputField()->hasFocus());
        QCOMPARE(m_view->hintLabel()->text(),
                 QStringLiteral("Left swipe to move back • Right swipe to delete"));
        TodoRow* doneRow = m_view->doneList()->rows().first();
        QVERIFY(doneRow->isTicked());
        // A swipe to the left on a done row moves the task back to the open list.
        swipe(doneRow, doneRow->textRect().center(), -80);
        QCOMPARE(m_store->todos().size(), 1);
        QVERIFY(m_store->todos().first().isChecked); // moving back keeps the tick
    }

    void draggingARowDownReordersTheList() {
        for (const char* text : {"A", "B", "C"})
            m_store->add(QString::fromLatin1(text));
        // A done task is kept at the end of items() to show that reordering the open tasks leaves
        // it where it is.
        m_store->moveToDone(m_store->add(QStringLiteral("done")));
        open();
        const QList<TodoRow*> rows = m_view->openList()->rows();
        TodoRow* a = rows.at(0);
        const QPoint start = a->textRect().center();
        // The drop point is 2 pixels above the bottom of the third row C, mapped into A's
        // coordinates and taken at the column of A's text.
        const QPoint below =
            a->mapFrom(m_view->openList(), rows.at(2)->geometry().bottomLeft()) + QPoint(start.x(), -2);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), a->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(a, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // A first 15-pixel move down starts the drag, so the task added next waits as a pending
        // entry instead of adding a row.
        send(QEvent::MouseMove, start + QPoint(1, 15), Qt::LeftButton);
        // The list waits while the row is being dragged.
        m_store->add(QStringLiteral("D"));
        QVERIFY(m_view->openList()->hasPendingEntries());
        QCOMPARE(m_view->openList()->rows().size(), 3);
        send(QEvent::MouseMove, below, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, below, Qt::NoButton);

        // Dropped after the last row shown, not after the task that arrived meanwhile.
        QCOMPARE(texts(m_store->todos()), (QStringList{"B", "C", "A", "D"}));
        QCOMPARE(texts(m_store->items()), (QStringList{"B", "C", "A", "D", "done"}));
        // The pending D gets its row once the drop is over, and A keeps its widget at index 2.
        QTRY_COMPARE(m_view->openList()->rows().size(), 4);
        QCOMPARE(m_view->openList()->rows().at(2), a);
    }

    void holdingADraggedRowAtTheBottomScrolls() {
        for (int i = 0; i < 30; ++i)
            m_store->add(QStringLiteral("task %1").arg(i));
        open();
        auto* scroll = qobject_cast<QScrollArea*>(m_view->openList()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        TodoRow* row = m_view->openList()->rows().first();
        const QPoint start = row->textRect().center();
        // The point 4 pixels above the viewport's bottom is carried through global coordinates
        // into the row's own.
        const QPoint bottom = row->mapFromGlobal(
            scroll->viewport()->mapToGlobal(QPoint(start.x(), scroll->viewport()->height() - 4)));
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), row->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(row, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(0, 15), Qt::LeftButton);
        send(QEvent::MouseMove, bottom, Qt::LeftButton);
        // Holding the row there scrolls the list past 40 pixels while no further move is sent.
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 40);
        send(QEvent::MouseButtonRelease, bottom, Qt::NoButton);
        // The drop after scrolling puts task 0 lower, so it is no longer first.
        QVERIFY(m_store->todos().first().text != QStringLiteral("task 0"));
    }

    void doneTabHeadings() {
        const Timestamp now = m_env->clock().now();
        // Each task is finished at a clock set back by 86400 seconds per day ago: today, yesterday
        // and nine days before.
        for (const auto& [text, daysAgo] : {std::pair{"today", 0}, {"yesterday", 1}, {"older", 9}}) {
            m_env->clock().setNow(now.addSeconds(-86400.0 * daysAgo));
            m_store->moveToDone(m_store->add(QString::fromLatin1(text)));
        }
        m_env->clock().setNow(now);
        open();
        m_view->model().selectTab(TodoPageModel::Tab::Done);
        const QStringList headings = m_view->doneList()->headings();
        // Two headings for three groups, because today's group has no heading.
        QCOMPARE(headings.size(), 2);
        QCOMPARE(headings.first(), QStringLiteral("Yesterday"));
        // The first row is today's task, placed above the headings.
        QCOMPARE(texts({m_view->doneList()->rows().first()->item()}), QStringList{"today"});
    }

    void tabsAndInputEaseIntoTheirLooks() {
        m_store->moveToDone(m_store->add(QStringLiteral("finished")));
        open();
        TodoInputBox* box = m_view->inputBox();
        TodoTabBar* tabs = m_view->tabBar();
        // The field has the keyboard after open(), so its look eases in to a full level with the
        // keyboard's focus ring.
        QVERIFY(box->hasFocusedLook());
        QTRY_COMPARE(box->focusLevel(), 1.0);
        QCOMPARE(box->ringColor(), OverlayPalette::focusRing(true)); // the keyboard's ring, whole
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->doneLevel(), 0.0);

        tabs->doneButton()->click();
        // The Done button selects the tab in the model at once, while the looks catch up over
        // time.
        QCOMPARE(m_view->model().selectedTab(), TodoPageModel::Tab::Done);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(!box->hasFocusedLook()); // the field loses the focus at once, its look eases out
        QVERIFY(tabs->doneLevel() < 1.0);
        // The Done list fades in through a graphics effect that is removed once the fade ends.
        QVERIFY(m_view->tabContent()->currentWidget()->graphicsEffect()); // the Done list fades in
        QTRY_COMPARE(tabs->doneLevel(), 1.0);
        QTRY_VERIFY(!m_view->tabContent()->currentWidget()->graphicsEffect());
        QTRY_COMPARE(box->focusLevel(), 0.0);
        QCOMPARE(box->ringColor().alphaF(), 0.0f);
        // The chosen tab's title is drawn in the accent at full alpha, the other in the text
        // colour at alpha 0.6.
        QVERIFY(qAbs(tabs->titleColor(1).alphaF() - 1.0) < 0.01); // the accent
        QVERIFY(qAbs(tabs->titleColor(0).alphaF() - 0.6) < 0.01); // the text at 0.6
        QVERIFY(tabs->titleColor(0).rgb() != tabs->titleColor(1).rgb());

        // Choosing the tab already shown changes nothing, not even for a moment.
        tabs->doneButton()->click();
        QCOMPARE(tabs->doneLevel(), 1.0);
        QVERIFY(!m_view->tabContent()->currentWidget()->graphicsEffect());

        tabs->todosButton()->click();
        // As in open(), the field takes the keyboard shortly after the tab changes, so the clock
        // is moved on.
        m_env->clock().advanceSeconds(0.1);
        QVERIFY(box->hasFocusedLook());
        QTRY_COMPARE(tabs->doneLevel(), 0.0);
        QTRY_COMPARE(box->focusLevel(), 1.0);
    }

    void theDoneListGlidesToTheFocusedTask() {
        for (int i = 0; i < 30; ++i) {
            // Each task is finished one second after the one before.
            m_env->clock().advanceSeconds(1.0);
            m_store->moveToDone(m_store->add(QStringLiteral("done %1").arg(i)));
        }
        open();
        m_view->model().selectTab(TodoPageModel::Tab::Done);
        auto* scroll = qobject_cast<QScrollArea*>(m_view->doneList()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);

        // With no task focused, Up focuses the last done task and starts the scroller gliding
        // towards it.
        QTest::keyClick(m_view.get(), Qt::Key_Up); // no task focused: the last done task
        const QUuid last = m_store->done().last().id;
        QCOMPARE(m_view->model().focusedItemId(), last);
        QVERIFY(m_view->doneScroller()->isRunning());
        // The scroll value is still below the scroller's target, which shows that it moves over
        // time instead of jumping.
        QVERIFY(scroll->verticalScrollBar()->value() < m_view->doneScroller()->targetValue());
        QTRY_VERIFY(!m_view->doneScroller()->isRunning());
        const QRect row = m_view->doneList()->row(last)->geometry();
        const int centre = row.center().y() - scroll->verticalScrollBar()->value();
        // The glide ends with the task's row centred within a pixel, unless the list cannot scroll
        // further.
        QVERIFY(qAbs(centre - scroll->viewport()->height() / 2) <= 1 ||
                scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum());
    }

    void doneHeadingsFollowTheDayWhileShown() {
        // The task is finished at 23:00, an hour before midnight, so advancing the clock moves it
        // into another day.
        const Timestamp evening =
            Timestamp::fromDateTime(QDateTime(QDate(2026, 5, 12), QTime(23, 0), Qt::LocalTime)); // a Tuesday
        m_env->clock().setNow(evening);
        m_store->moveToDone(m_store->add(QStringLiteral("late task")));
        open();
        m_view->model().selectTab(TodoPageModel::Tab::Done);
        QCOMPARE(m_view->doneList()->headings(), QStringList()); // "Today" has no heading

        // Nothing changes in the list at midnight, yet the group is now yesterday's.
        m_env->clock().advanceSeconds(3600.0);
        QCOMPARE(m_view->doneList()->headings(), QStringList{QStringLiteral("Yesterday")});
        m_env->clock().advanceSeconds(86400.0);
        // A day later the heading is the weekday and date in the locale's "dddd, MMM d" form.
        const QString older = QLocale().toString(QDate(2026, 5, 12), QStringLiteral("dddd, MMM d"));
        QCOMPARE(m_view->doneList()->headings(), QStringList{older});
        QCOMPARE(m_view->doneList()->rows().size(), 1);
    }

    // The empty field's "Add a task…" is drawn in the page's text colour: dark on the light page,
    // light on the dark one, whatever colours the field's style would give it.
    void placeholderIsDrawnInThePagesTextColour_data() {
        // Runs once with the light page and once with the dark one.
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void placeholderIsDrawnInThePagesTextColour() {
        QFETCH(QString, mode);
        const bool dark = mode == QLatin1String("dark");
        // The mode is set before the page is built, so the page opens in it.
        m_env->defaults().setValue(QLatin1String(SettingsKey::appearanceMode), mode);
        // The page lies in the panel, whose palette is the dark one of its popups until it shows.
        QWidget panel;
        // The panel starts with the dark palette and gets the mode's palette only once it shows,
        // so the light run also checks the change from dark.
        panel.setPalette(PanelPalette::forAppearance(true));
        panel.resize(420, 560);
        open();
        m_view->setParent(&panel);
        // The view is given back to no parent before the local panel is destroyed, so the panel
        // does not delete a view that m_view still owns.
        const auto giveBack = qScopeGuard([this] { m_view->setParent(nullptr); });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setPalette(PanelPalette::forAppearance(dark));
        QLineEdit* field = m_view->inputField();
        QVERIFY(field->text().isEmpty());
        QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
        // The background is the page colour, so only the drawn placeholder can add ink.
        image.fill(dark ? Qt::black : Qt::white);
        field->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The strongest ink of the placeholder, from 0 (none) to 1 (the page's full text colour).
        double ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const double lightness = QColor(image.pixel(x, y)).lightnessF();
                // On dark, ink is lightness; on light, it is darkness; the maximum over all pixels
                // is the placeholder's strongest stroke.
                ink = std::max(ink, dark ? lightness : 1.0 - lightness);
            }
        }
        // At least 0.4 of the full text colour is required, which rules out a placeholder in the
        // field style's faint colours.
        QVERIFY2(ink > 0.4, qPrintable(QString::number(ink)));
    }

    void appearanceFollowsTheSetting() {
        open();
        // The page is dark with no mode set.
        QVERIFY(m_view->isDark());
        m_env->defaults().setValue(QLatin1String(SettingsKey::appearanceMode), QStringLiteral("light"));
        // A change of the setting reaches the page at once, without a turn of the event loop.
        QVERIFY(!m_view->isDark());
        m_env->defaults().setValue(QLatin1String(SettingsKey::appearanceMode), QStringLiteral("dark"));
        QVERIFY(m_view->isDark());
        // A value that is no mode follows the desktop, as the glass behind the page does.
        m_env->defaults().setValue(QLatin1String(SettingsKey::appearanceMode), QStringLiteral("nonsense"));
        QCOMPARE(m_view->isDark(), m_env->scheme().desktopIsDark());
    }
};

// QTEST_MAIN creates the application that the widgets need and runs each private slot between
// init() and cleanup().
QTEST_MAIN(TodoOverlayViewTest)
#include "tst_TodoOverlayView.moc"
