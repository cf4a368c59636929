#include "ToldEvents.h"

#include "Views/Controls/AccessibleRoles.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// What Qt's bridge hands a screen reader of the lists, rows, combo boxes and status messages the
// panel draws: the events it turns into the reader's events, and the tree it reads.
class AccessibleRolesTest : public QObject {
    Q_OBJECT

private:
    // A list of rows named "Row 0" to "Row <count - 1>", top to bottom, made bottom first.
    static std::unique_ptr<QWidget> makeList(int count, QList<QWidget*>* rows) {
        auto list = std::make_unique<QWidget>();
        list->resize(300, 40 * count);
        AccessibleRoles::markList(list.get());
        list->setAccessibleName(QStringLiteral("Rows"));
        QList<QWidget*> made(count);
        for (int i = count - 1; i >= 0; --i) {
            auto* row = new QWidget(list.get());
            AccessibleRoles::markRow(row);
            row->setAccessibleName(QStringLiteral("Row %1").arg(i));
            row->setGeometry(0, 40 * i, 300, 40);
            made[i] = row;
        }
        if (rows)
            *rows = made;
        return list;
    }

    static QStringList names(QAccessibleInterface* list) {
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            read.append(item->text(QAccessible::Name));
            // Where a reader finds an item, the list says it stands.
            if (list->indexOfChild(item) != i)
                read.append(QStringLiteral("(misplaced)"));
        }
        return read;
    }

    std::unique_ptr<ToldEvents> m_told;

private Q_SLOTS:
    void init() { m_told = std::make_unique<ToldEvents>(); }
    void cleanup() { m_told.reset(); }

    // The list reads its rows top to bottom whatever order they were made in, and reads them anew
    // after a row moved, hid, showed, came or went.
    void theListReadsItsRowsInTheirPlaces() {
        QList<QWidget*> rows;
        const std::unique_ptr<QWidget> list = makeList(4, &rows);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(list.get());
        QCOMPARE(node->role(), QAccessible::List);
        QCOMPARE(names(node), (QStringList{"Row 0", "Row 1", "Row 2", "Row 3"}));

        rows[0]->move(0, 40 * 5); // the first row goes to the end
        QCOMPARE(names(node), (QStringList{"Row 1", "Row 2", "Row 3", "Row 0"}));
        rows[2]->hide();
        QCOMPARE(names(node), (QStringList{"Row 1", "Row 3", "Row 0"}));
        rows[2]->show();
        QCOMPARE(names(node), (QStringList{"Row 1", "Row 2", "Row 3", "Row 0"}));
        auto* added = new QWidget(list.get());
        AccessibleRoles::markRow(added);
        added->setAccessibleName(QStringLiteral("Added"));
        added->setGeometry(0, 60, 300, 10); // between Row 1 and Row 2
        added->show();
        QCOMPARE(names(node), (QStringList{"Row 1", "Added", "Row 2", "Row 3", "Row 0"}));
        delete rows[3];
        QCOMPARE(names(node), (QStringList{"Row 1", "Added", "Row 2", "Row 0"}));
        QCOMPARE(node->child(4), nullptr);
        QCOMPARE(node->child(-1), nullptr);
    }

    // A row the keys act on is focused only while the keyboard is where those keys come from and
    // the row is shown; its selection goes as the selection event Qt's bridge carries.
    void aRowIsFocusedOnlyWhileItsKeysAreThere() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        auto* list = new QWidget(&window);
        list->setMinimumHeight(100);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(list);
        AccessibleRoles::markList(list, field);
        auto* row = new QWidget(list);
        AccessibleRoles::markRow(row);
        row->setAccessibleName(QStringLiteral("A note"));
        row->setGeometry(0, 0, 100, 30);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        m_told->clear();
        AccessibleRoles::setRowState(row, true, true);
        QVERIFY(m_told->told(QAccessible::SelectionAdd, row));
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
        QVERIFY(item->state().selected);
        QVERIFY(item->state().focused);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->focusChild(), item);

        other->setFocus(); // the keyboard left for a control of its own
        QVERIFY(item->state().selected);
        QVERIFY(!item->state().focused);
        QVERIFY(QAccessible::queryAccessibleInterface(list)->focusChild() != item);

        field->setFocus();
        QVERIFY(item->state().focused);
        list->hide(); // its page put aside
        QVERIFY(!item->state().selected);
        QVERIFY(!item->state().focused);

        list->show();
        m_told->clear();
        AccessibleRoles::setRowState(row, false, false);
        QVERIFY(m_told->told(QAccessible::SelectionRemove, row));
        QVERIFY(!item->state().focused);
    }

    // A row with a tick is a check box of its list, checked or not, and says each change.
    void aTickedRowIsACheckBox() {
        QList<QWidget*> rows;
        const std::unique_ptr<QWidget> list = makeList(1, &rows);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(rows[0]);
        QCOMPARE(item->role(), QAccessible::ListItem);
        AccessibleRoles::setRowChecked(rows[0], false);
        QCOMPARE(item->role(), QAccessible::CheckBox);
        QVERIFY(item->state().checkable);
        QVERIFY(!item->state().checked);
        m_told->clear();
        AccessibleRoles::setRowChecked(rows[0], true);
        QVERIFY(item->state().checked);
        QCOMPARE(m_told->events().size(), 1);
        QCOMPARE(m_told->events().first().type, QAccessible::StateChanged);
        QVERIFY(m_told->events().first().changed.checked);
        m_told->clear();
        AccessibleRoles::setRowChecked(rows[0], true);
        QVERIFY(m_told->events().isEmpty());
    }

    // A combo box says its value as its text, is named by its label, and a value chosen with the
    // arrows while its list is closed is said.
    void aComboBoxSaysItsValue() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("History Retention"), &window);
        auto* box = new QComboBox(&window);
        AccessibleRoles::markComboBox(box);
        box->setAccessibleName(QStringLiteral("History Retention"));
        box->addItems({QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("90 days")});
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());

        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(node->role(), QAccessible::ComboBox);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("History Retention"));
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("7 days"));
        QVERIFY(node->textInterface());
        QCOMPARE(node->textInterface()->text(0, node->textInterface()->characterCount()),
                 QStringLiteral("7 days"));
        QVERIFY(node->state().expandable && node->state().collapsed);
        QCOMPARE(node->relations(QAccessible::Label).size(), 1);

        const auto said = [this] { return m_told->said(); };
        m_told->clear();
        QTest::keyClick(box, Qt::Key_Down);
        QTRY_COMPARE(said(), QStringList{"30 days"});
        QCOMPARE(node->textInterface()->text(0, 7), QStringLiteral("30 days"));
        // A value set by the program, not chosen, is not said.
        box->setCurrentIndex(2);
        QTest::qWait(0);
        QCOMPARE(said(), QStringList{"30 days"});
    }

    // A status message is said as a notification that shows, in the window of the widget that says
    // it, a new one for each message (a reader keeps the name it read of an object); nothing is
    // said from a hidden window.
    void aStatusIsSaidAsANotification() {
        QWidget window;
        auto* button = new QWidget(&window);
        AccessibleRoles::announceStatus(button, QStringLiteral("Backup exported"));
        QVERIFY(m_told->events().isEmpty());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_told->clear();
        AccessibleRoles::announceStatus(button, QStringLiteral("Backup exported"));
        AccessibleRoles::announceStatus(button, QStringLiteral("Backup exported"));
        QList<ToldEvents::Event> shown;
        for (const ToldEvents::Event& event : m_told->events()) {
            if (event.type == QAccessible::ObjectShow)
                shown.append(event);
        }
        QCOMPARE(shown.size(), 2); // the same message twice is said twice
        QCOMPARE(shown.first().name, QStringLiteral("Backup exported"));
        QVERIFY(shown.first().object != shown.last().object);
        auto* status = qobject_cast<QWidget*>(shown.last().object.data());
        QVERIFY(status);
        QCOMPARE(status->parentWidget(), &window);
        QVERIFY(status->isVisible());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(node->role(), QAccessible::Notification);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Backup exported"));
        // Out of the keyboard's and the pointer's way.
        QCOMPARE(status->focusPolicy(), Qt::NoFocus);
        QVERIFY(status->size().isEmpty());
        // The ones said before go.
        QTRY_VERIFY(!shown.first().object);
        AccessibleRoles::announceStatus(button, QStringLiteral("Storage location updated"));
        QTRY_COMPARE(window.findChildren<QWidget*>().size(), 2);
    }
};

QTEST_MAIN(AccessibleRolesTest)
#include "tst_AccessibleRoles.moc"
