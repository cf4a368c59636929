#include "TestEnvironment.h"

#include "Features/Overlay/Todo/TodoRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

TodoItem task(const QString& text, bool done = false, bool checked = false) {
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.isDone = done;
    item.isChecked = checked;
    item.createdAt = Timestamp(700000000.0);
    return item;
}

void send(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at start, moves through the path (offsets from start) and releases at its end.
void drag(QWidget* widget, QPoint start, const QList<QPoint>& path) {
    send(widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (const QPoint& step : path)
        send(widget, QEvent::MouseMove, start + step, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, start + path.value(path.size() - 1), Qt::NoButton);
}

} // namespace

class TodoRowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TodoRow> m_row;

    void makeRow(const TodoItem& item, bool inDoneTab) {
        m_row = std::make_unique<TodoRow>(item, inDoneTab, m_env->clock());
        m_row->resize(320, m_row->heightForWidth(320));
        m_row->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_row.get()));
    }

    QPoint textPoint() const { return m_row->textRect().center(); }

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        m_row.reset();
        m_env.reset();
    }

    void swipeDistances_data() {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("offsetWhileHeld");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("left");
        QTest::newRow("29,0 is no drag") << QPoint(29, 0) << 0 << 0 << 0;
        QTest::newRow("40,0 slides back") << QPoint(40, 0) << 40 << 0 << 0;
        QTest::newRow("50,0") << QPoint(50, 0) << 50 << 0 << 0;
        QTest::newRow("51,0") << QPoint(51, 0) << 51 << 1 << 0;
        QTest::newRow("60,20") << QPoint(60, 20) << 60 << 1 << 0;
        QTest::newRow("60,35") << QPoint(60, 35) << 0 << 0 << 0;
        QTest::newRow("-60,0") << QPoint(-60, 0) << -60 << 0 << 1;
    }
    void swipeDistances() {
        QFETCH(QPoint, release);
        QFETCH(int, offsetWhileHeld);
        QFETCH(int, right);
        QFETCH(int, left);
        makeRow(task(QStringLiteral("walk the dog")), false);
        QSignalSpy rights(m_row.get(), &TodoRow::swipedRight);
        QSignalSpy lefts(m_row.get(), &TodoRow::swipedLeft);
        QSignalSpy taps(m_row.get(), &TodoRow::tapped);

        const QPoint start = textPoint();
        send(m_row.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(m_row.get(), QEvent::MouseMove, start + release / 2, Qt::LeftButton);
        send(m_row.get(), QEvent::MouseMove, start + release, Qt::LeftButton);
        QCOMPARE(qRound(m_row->offset()), offsetWhileHeld);
        QVERIFY(m_row->isGestureRunning());
        send(m_row.get(), QEvent::MouseButtonRelease, start + release, Qt::NoButton);

        QCOMPARE(rights.size(), right);
        QCOMPARE(lefts.size(), left);
        QCOMPARE(taps.size(), 0);
        QVERIFY(!m_row->isEditing());
        QTRY_COMPARE(m_row->offset(), 0.0);
        QTRY_VERIFY(!m_row->isGestureRunning());
    }

    void mostlyVerticalDragReorders() {
        makeRow(task(QStringLiteral("a")), false);
        m_row->setReorderable(true);
        QSignalSpy started(m_row.get(), &TodoRow::reorderStarted);
        QSignalSpy finished(m_row.get(), &TodoRow::reorderFinished);
        QSignalSpy rights(m_row.get(), &TodoRow::swipedRight);
        drag(m_row.get(), textPoint(), {{2, 12}, {10, 40}, {60, 45}});
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rights.size(), 0);
        QCOMPARE(m_row->offset(), 0.0);
    }

    void tappingTheTextOpensTheEditorThatKeepsWhatWasTyped() {
        makeRow(task(QStringLiteral("buy")), false);
        QStringList edits;
        // Wired like the page: the store trims and the row is shown the stored task again.
        connect(m_row.get(), &TodoRow::textEdited, this, [&](const QString& text) {
            edits.append(text);
            TodoItem stored = m_row->item();
            stored.text = text.trimmed();
            m_row->setItem(stored);
        });
        drag(m_row.get(), textPoint(), {});
        QVERIFY(m_row->isEditing());
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy"));

        m_row->editor()->end(false);
        QTest::keyClicks(m_row->editor(), QStringLiteral(" milk"));
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy milk"));
        QCOMPARE(edits, (QStringList{"buy ", "buy m", "buy mi", "buy mil", "buy milk"}));
        QCOMPARE(m_row->item().text, QStringLiteral("buy milk"));

        QTest::keyClick(m_row->editor(), Qt::Key_Space);
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy milk "));
        QCOMPARE(m_row->item().text, QStringLiteral("buy milk"));

        QTest::keyClick(m_row->editor(), Qt::Key_Return);
        QVERIFY(!m_row->isEditing());
        QCOMPARE(m_row->findChild<QLabel*>()->text(), QStringLiteral("buy milk"));
    }

    void doneRowsAreNotEdited() {
        makeRow(task(QStringLiteral("done thing"), true, true), true);
        QSignalSpy taps(m_row.get(), &TodoRow::tapped);
        drag(m_row.get(), textPoint(), {});
        QVERIFY(!m_row->isEditing());
        QCOMPARE(taps.size(), 1);
        QVERIFY(m_row->findChild<QLabel*>()->font().strikeOut());
        QVERIFY(m_row->isTicked());
    }

    void tickPopsOnlyWhenTicked() {
        makeRow(task(QStringLiteral("t")), false);
        connect(m_row.get(), &TodoRow::toggled, this, [&] {
            TodoItem item = m_row->item();
            item.isChecked = !item.isChecked;
            m_row->setItem(item);
        });
        QSignalSpy toggles(m_row.get(), &TodoRow::toggled);
        drag(m_row.get(), m_row->tickRect().center(), {});
        QCOMPARE(toggles.size(), 1);
        QVERIFY(m_row->isTicked());
        QTRY_VERIFY(m_row->tickScale() > 1.1);
        m_env->clock().advanceSeconds(0.3);
        QTRY_COMPARE(m_row->tickScale(), 1.0);

        drag(m_row.get(), m_row->tickRect().center(), {});
        QCOMPARE(toggles.size(), 2);
        QVERIFY(!m_row->isTicked());
        QTest::qWait(50);
        QCOMPARE(m_row->tickScale(), 1.0);
    }

    void hoverEasesInTheHighlightAndTheGrowth() {
        makeRow(task(QStringLiteral("hover me")), false);
        const QWidget* content = m_row->findChild<QLabel*>()->parentWidget(); // what moves and grows
        QVERIFY(content && content != m_row.get());
        const int restWidth = content->width();

        m_row->setHovered(true);
        QVERIFY(m_row->isHovered());
        QVERIFY(m_row->hoverLevel() < 1.0); // it eases in, not at once
        QTRY_COMPARE(m_row->hoverLevel(), 1.0);
        QVERIFY(qFuzzyCompare(m_row->hoverScale(), 1.01));
        // 1 % wider, about the row's centre.
        QVERIFY(qAbs(content->width() - restWidth * 1.01) <= 1.0);
        QVERIFY(qAbs(content->geometry().center().x() - m_row->rect().center().x()) <= 1);

        m_row->setHovered(false);
        QTRY_COMPARE(m_row->hoverLevel(), 0.0);
        QCOMPARE(m_row->hoverScale(), 1.0);
        QCOMPARE(content->width(), restWidth);
    }
};

QTEST_MAIN(TodoRowTest)
#include "tst_TodoRow.moc"
