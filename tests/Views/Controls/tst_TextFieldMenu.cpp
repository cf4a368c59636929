/*
 * Checks the right-click menu built for text fields. It covers which named entries the menu lists
 * and which are enabled for editable and read-only fields, with and without a selection. It checks
 * that Paste only runs the callback it is given and leaves the field's text alone, and that a
 * second install on the same field keeps the first menu. Each test gets a fresh TestEnvironment in
 * init, which also puts text on the clipboard, so a Paste that read it would show up in the
 * field's text.
 */
#include "TestEnvironment.h"

#include "Views/Controls/TextFieldMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Looks an entry up by its object name, not by its shown label; gives null when no action has that
// name.
QAction* entry(const QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

} // namespace

class TextFieldMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // Whatever a read on the interface thread would find.
        QGuiApplication::clipboard()->setText(QStringLiteral("the toolkit's copy"));
    }
    void cleanup() { m_env.reset(); }

    // The entries of the toolkit's own menu, each on when it would do something; Paste is on
    // whenever the field is editable, without a look at the clipboard, and does only what it is
    // given.
    void entriesAndWhatTheyDo_data() {
        // entries holds the object names of the non-separator actions in menu order; enabled holds
        // the subset that is switched on.
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all{"edit-undo", "edit-redo",   "edit-cut",       "edit-copy",
                              "edit-paste", "edit-delete", "edit-select-all"};
        // With nothing selected, only Undo, Paste and Select All are on: Undo because the field's
        // insert is an undoable step, and Cut, Copy and Delete are off because there is nothing to
        // act on.
        QTest::newRow("editable, nothing selected")
            << false << false << all << QStringList{"edit-undo", "edit-paste", "edit-select-all"};
        QTest::newRow("editable, a word selected")
            << false << true << all
            << QStringList{"edit-undo", "edit-cut", "edit-copy", "edit-paste", "edit-delete", "edit-select-all"};
        // A read-only field drops Undo, Redo, Cut, Paste and Delete from the menu altogether
        // instead of showing them disabled.
        QTest::newRow("read-only: no paste")
            << true << true << QStringList{"edit-copy", "edit-select-all"}
            << QStringList{"edit-copy", "edit-select-all"};
    }
    void entriesAndWhatTheyDo() {
        QFETCH(bool, readOnly);
        QFETCH(bool, selected);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, enabled);
        QLineEdit field;
        // insert, unlike setText, goes onto the field's undo stack, which is why Undo is on in
        // every editable row and why the final Undo can empty the field.
        field.insert(QStringLiteral("two words"));
        field.setReadOnly(readOnly);
        // Selects the three characters of "two".
        if (selected)
            field.setSelection(0, 3);
        int pastes = 0;
        // The menu is owned here; the lambda only counts how often Paste asks for a paste.
        std::unique_ptr<QMenu> menu(TextFieldMenu::create(field, [&pastes] { ++pastes; }));
        QStringList shown;
        QStringList on;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            shown.append(action->objectName());
            if (action->isEnabled())
                on.append(action->objectName());
        }
        QCOMPARE(shown, entries);
        QCOMPARE(on, enabled);
        if (readOnly)
            return;

        // Paste calls the callback once and leaves "two words" untouched, even with text on the
        // clipboard and "two" selected.
        entry(*menu, QStringLiteral("edit-paste"))->trigger();
        QCOMPARE(pastes, 1);
        QCOMPARE(field.text(), QStringLiteral("two words"));
        if (selected) {
            // Delete removes the selected "two" and keeps the space before "words".
            entry(*menu, QStringLiteral("edit-delete"))->trigger();
            QCOMPARE(field.text(), QStringLiteral(" words"));
        }
        // Undo steps back one edit: after the delete it restores "two words"; without a delete,
        // the last edit is the insert, so the field ends up empty.
        entry(*menu, QStringLiteral("edit-undo"))->trigger();
        QCOMPARE(field.text(), selected ? QStringLiteral("two words") : QString());
    }

    // Installed, the menu is what a right click opens; a field with a menu of its own keeps it.
    void installedMenuOpensOnARightClick() {
        QLineEdit field;
        field.show();
        int pastes = 0;
        TextFieldMenu::install(field, [&pastes] { ++pastes; });
        // The second install must not replace the first, since its callback fails the test if
        // Paste ever reaches it.
        TextFieldMenu::install(field, [] { QFAIL("installed twice"); });
        // The context-menu event is sent directly, and the menu it opens is found as the
        // application's active popup.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&field, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        entry(*menu, QStringLiteral("edit-paste"))->trigger();
        menu->close();
        QCOMPARE(pastes, 1);
        // The field started empty and stays empty, because Paste only counted.
        QCOMPARE(field.text(), QString());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(TextFieldMenuTest)
#include "tst_TextFieldMenu.moc"
