/*
 * Drives StatusBarController over an OverlayTestRig and checks the tray icon, its context menu and
 * what each menu item does. init builds the environment, registers the default settings, then
 * builds the rig and the controller and calls setup(). cleanup destroys them in reverse order,
 * because the controller is built from the rig's store and presenter and from the environment's
 * center. Menus are compared by the titles a user reads, so each test follows the menu through the
 * store's announced changes. The tests cover recent notes, binned notes, a menu left open during a
 * change, and the draft and editingNoteId setting under New Note, Open Explorer and a note item.
 */
#include "OverlayTestRig.h"

#include "Platform/JsonFile.h"
#include "Platform/SettingsKeys.h"
#include "Services/Menu/StatusBarController.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// The menu as the user reads it: separators as "---", "&&" shown as "&".
QStringList shownTitles(const QMenu* menu) {
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("---") : action->iconText());
    return titles;
}

// Returns the first non-separator action with that shown title, or null, which lets tests assert
// that an item is absent with QVERIFY(!item(...)).
QAction* item(const QMenu* menu, const QString& shownTitle) {
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->iconText() == shownTitle)
            return action;
    }
    return nullptr;
}

} // namespace

class StatusBarControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // Defaults are registered before the rig and controller are built, so they are in place
        // while those are constructed.
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
        m_controller = std::make_unique<StatusBarController>(*m_rig->store, m_env->center(),
                                                             *m_rig->presenter, m_rig->windowSystem);
        // Every test reads menu() or trayIcon(), and reaches them only after this setup() call.
        m_controller->setup();
    }
    void cleanup() {
        // Destroyed in reverse order of construction: the controller first, since it was built
        // from the rig's objects and the environment's center.
        m_controller.reset();
        m_rig.reset();
        m_env.reset();
    }

    void anEmptyStoreGivesTheFixedItems() {
        QSystemTrayIcon* tray = m_controller->trayIcon();
        QVERIFY(!tray->icon().isNull());
        QCOMPARE(tray->toolTip(), QStringLiteral("Brimwell"));
        // The tray's context menu is the same object that menu() returns, not a copy.
        QCOMPARE(tray->contextMenu(), m_controller->menu());

        const QMenu* menu = m_controller->menu();
        QCOMPARE(shownTitles(menu), (QStringList{"New Note", "Open Explorer", "---", "Quit Brimwell"}));
        QCOMPARE(item(menu, "New Note")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QVERIFY(!item(menu, "New Note")->icon().isNull());
        QCOMPARE(item(menu, "Open Explorer")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(item(menu, "Quit Brimwell")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void theMenuFollowsEveryAnnouncedChange() {
        // The title is the first line only, and the '&' must come through as shown text rather
        // than as a mnemonic marker.
        const QUuid first = *m_rig->store->save(QStringLiteral("Tom & Jerry\nsecond line"));
        const QMenu* menu = m_controller->menu();
        QCOMPARE(shownTitles(menu), (QStringList{"New Note", "Open Explorer", "---", "Recent Notes",
                                                 "Tom & Jerry", "---", "Quit Brimwell"}));
        // The header is a disabled label; note items are enabled and have no shortcut.
        QVERIFY(!item(menu, "Recent Notes")->isEnabled());
        QVERIFY(item(menu, "Tom & Jerry")->isEnabled());
        QVERIFY(item(menu, "Tom & Jerry")->shortcut().isEmpty());

        // Binned notes stay listed; the five newest by creation are shown, newest first.
        m_rig->store->softDelete(first);
        QVERIFY(item(m_controller->menu(), "Tom & Jerry"));
        // Each save moves the test clock forward by 1000 first, so all five new notes are newer by
        // creation than 'Tom & Jerry' and push it out of the five.
        for (int i = 1; i <= 5; ++i) {
            m_env->clock().advance(1000);
            m_rig->store->save(QStringLiteral("note %1").arg(i));
        }
        // mid(3, 6) skips New Note, Open Explorer and the separator and takes the header and the
        // five note titles.
        QCOMPARE(shownTitles(m_controller->menu()).mid(3, 6),
                 (QStringList{"Recent Notes", "note 5", "note 4", "note 3", "note 2", "note 1"}));
        m_rig->store->togglePin(first); // a later edit does not bring a note back into the five
        QVERIFY(!item(m_controller->menu(), "Tom & Jerry"));

        m_rig->store->emptyRecycleBin();
        // The list is unchanged after the bin is emptied; mid(4, 5) takes just the five note
        // titles after the header.
        QCOMPARE(shownTitles(m_controller->menu()).mid(4, 5),
                 (QStringList{"note 5", "note 4", "note 3", "note 2", "note 1"}));
    }

    void anOpenMenuStaysOpenThroughAChange() {
        // QPointer becomes null once the menu is deleted, which the end of this test waits for.
        QPointer<QMenu> open = m_controller->menu();
        open->popup(QPoint(20, 20));
        QTRY_VERIFY(open->isVisible());

        m_rig->store->save(QStringLiteral("committed while the menu is open"));
        // Lets any queued rebuild run, so the checks below see whether it replaced the open menu.
        QCoreApplication::processEvents();
        QVERIFY(open && open->isVisible());
        QCOMPARE(m_controller->menu(), open.data());
        QCOMPARE(m_controller->trayIcon()->contextMenu(), open.data());

        // Its items still work, and the menu that replaces it once it closes lists the change.
        item(open, "Open Explorer")->trigger();
        open->hide();
        // The replacement is made once the menu hides, possibly through the event loop, hence the
        // retrying check.
        QTRY_VERIFY(m_controller->menu() != open.data());
        QVERIFY(item(m_controller->menu(), "committed while the menu is open"));
        QCOMPARE(m_controller->trayIcon()->contextMenu(), m_controller->menu());
        // Open Explorer, triggered on the old menu, still reached the rig: one recorded start.
        QCOMPARE(m_rig->starts.size(), 1);
        // The replaced menu is deleted later, so the test waits for the QPointer to clear.
        QTRY_VERIFY(!open);

        // A closed menu is rebuilt at once.
        m_rig->store->save(QStringLiteral("another"));
        QVERIFY(item(m_controller->menu(), "another"));
    }

    void newNoteKeepsTheTypedWordsAndStartsAfresh() {
        m_rig->store->setCurrentDraft(QStringLiteral("typed before"));
        // Showing first gives a root view to compare against, and records one start.
        m_rig->presenter->show();
        QPointer<QWidget> shownBefore = m_rig->controller->rootView();

        item(m_controller->menu(), "New Note")->trigger();
        // Two starts: one from show() above and one from New Note, whose request is a default
        // OverlayRequest.
        QCOMPARE(m_rig->starts.size(), 2);
        QCOMPARE(m_rig->starts.last(), OverlayRequest());
        QVERIFY(m_rig->controller->rootView() != shownBefore.data());
        // New Note clears the current draft, the stored draft and the editingNoteId setting, but
        // only after saving the typed words as the store's single note.
        QCOMPARE(m_rig->store->currentDraft(), QString());
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::editingNoteId));
        QVERIFY(m_rig->store->storedDraft().isEmpty());
        QCOMPARE(m_rig->store->notes().size(), 1);
        QCOMPARE(m_rig->store->notes().first().text, QStringLiteral("typed before"));
    }

    void openExplorerLeavesTheDraftAlone() {
        const QUuid id = *m_rig->store->save(QStringLiteral("a note"));
        // Marks the note as being edited; Open Explorer must leave this setting and the draft
        // untouched.
        m_env->defaults().setValue(SettingsKey::editingNoteId, JsonFile::uuidString(id));
        m_rig->store->setCurrentDraft(QStringLiteral("a note, edited"));

        item(m_controller->menu(), "Open Explorer")->trigger();
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->starts.last(), (OverlayRequest{OverlayMode::notes, OverlayMode::notes, true}));
        QVERIFY(m_rig->controller->isOverlayVisible());
        QCOMPARE(m_rig->store->currentDraft(), QStringLiteral("a note, edited"));
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::editingNoteId), JsonFile::uuidString(id));
    }

    void aNoteItemOpensItsNoteForEditing_data() {
        QTest::addColumn<bool>("binned");
        QTest::newRow("live") << false;
        QTest::newRow("in the recycle bin") << true;
    }
    void aNoteItemOpensItsNoteForEditing() {
        QFETCH(bool, binned);
        // Only the first line becomes the item's title, so the item is found as 'Groceries'.
        const QUuid id = *m_rig->store->save(QStringLiteral("Groceries\nmilk"));
        if (binned)
            m_rig->store->softDelete(id);

        item(m_controller->menu(), "Groceries")->trigger();
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->starts.last(), OverlayRequest());
        const QString idText = m_env->defaults().stringValue(SettingsKey::editingNoteId);
        // The editing id is stored without braces and in upper case.
        QCOMPARE(idText, id.toString(QUuid::WithoutBraces).toUpper());
        // The draft shows the note; nothing is stored until it is edited.
        QCOMPARE(m_rig->store->currentDraft(), QStringLiteral("Groceries\nmilk"));
        QVERIFY(m_rig->store->storedDraft().isEmpty());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;
    std::unique_ptr<StatusBarController> m_controller;
};

QTEST_MAIN(StatusBarControllerTest)
#include "tst_StatusBarController.moc"
