/*
 * Exercises the clipboard page model against a fake pasteboard and the test environment's clock,
 * which the tests advance by hand, so every copy, poll and key press is driven by the test. Each
 * test builds a fresh chain: the pasteboard feeds a watch, the watch feeds the clipboard manager,
 * and the page model reads the manager's history and writes back to the pasteboard and note store.
 * Copies reach the history only after tick moves the clock on by one poll interval, so the helpers
 * copy and then tick. The history lists the newest copy first, so row indexes in the expectations
 * count from the last text copied.
 */
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Clipboard/ClipboardPageModel.h"
#include "Platform/PasteboardWatch.h"
#include "Services/Clipboard/ClipboardManager.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class tst_ClipboardPageModel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakePasteboard> m_pasteboard;
    std::unique_ptr<PasteboardWatch> m_watch;
    std::unique_ptr<ClipboardManager> m_manager;
    std::unique_ptr<NoteStore> m_notes;
    std::unique_ptr<ClipboardPageModel> m_model;

    // Advances the environment clock by exactly one poll interval and then runs pending events;
    // this is how a text placed on the fake pasteboard gets into the manager's history, and
    // copyBackMovesTheEntryUpAtTheNextPoll relies on nothing changing until it runs.
    void tick() {
        m_env->clock().advance(ClipboardManager::pollIntervalMs);
        QCoreApplication::processEvents();
    }

    // Copies the texts in order, so the last one heads the list.
    void copyAll(const QStringList& texts) {
        for (const QString& text : texts) {
            m_pasteboard->copyText(text);
            tick();
        }
    }

    // Renders the model's entries in row order as plain texts and marks pinned ones with a
    // trailing asterisk, so a whole list compares in one QCOMPARE; a pinned "a" above an unpinned
    // "c" gives {"a*", "c"}.
    QStringList shown() const {
        QStringList texts;
        for (const ClipboardEntry& entry : m_model->entries())
            texts.append(entry.text + (entry.pinned ? QStringLiteral("*") : QString()));
        return texts;
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_pasteboard = std::make_unique<FakePasteboard>();
        m_watch = std::make_unique<PasteboardWatch>(*m_pasteboard, m_env->clock());
        m_manager = std::make_unique<ClipboardManager>(*m_watch, m_env->defaults(), m_env->clock(),
                                                       ClipboardManager::defaultFilePath());
        m_notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_model = std::make_unique<ClipboardPageModel>(*m_manager, *m_pasteboard, *m_notes);
    }

    // Resets in reverse construction order: each object was built from references to objects made
    // before it, so every holder goes before what it refers to.
    void cleanup() {
        m_model.reset();
        m_notes.reset();
        m_manager.reset();
        m_watch.reset();
        m_pasteboard.reset();
        m_env.reset();
    }

    // Each row copies the last `entries` of "one", "two", "three", so the list reads three, two,
    // one from the top, then presses the space-separated keys. selected is the expected
    // selectedIndex afterwards, with -1 meaning none; "Down Down Return" selects row 0, then row
    // 1, and copies "two".
    void keys_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("copied"); // empty: nothing copied, page open

        QTest::newRow("empty list: arrows and Return do nothing") << 0 << "Up Down Return" << -1 << "";
        QTest::newRow("Down selects the first") << 3 << "Down" << 0 << "";
        QTest::newRow("Up selects the last") << 3 << "Up" << 2 << "";
        // Navigation clamps rather than wrapping: five Downs on three rows stop at index 2, and
        // four Ups from nothing stop at index 0.
        QTest::newRow("Down stops at the end") << 3 << "Down Down Down Down Down" << 2 << "";
        QTest::newRow("Up stops at the top") << 3 << "Up Up Up Up" << 0 << "";
        QTest::newRow("Return without a selection") << 3 << "Return" << -1 << "";
        QTest::newRow("Down, Down, Return copies the second") << 3 << "Down Down Return" << 1 << "two";
        QTest::newRow("keypad Enter") << 3 << "Down Enter" << 0 << "three";
        // Ctrl+Down is declined, so the loop in keys expects handleKey to return false and the
        // selection stays at -1.
        QTest::newRow("with Ctrl the arrows are not ours") << 3 << "Ctrl+Down" << -1 << "";
    }

    void keys() {
        QFETCH(int, entries);
        QFETCH(QString, keys);
        QFETCH(int, selected);
        QFETCH(QString, copied);
        // mid(3 - entries) keeps the newest `entries` texts: entries 2 gives mid(1), copying "two"
        // and then "three"; entries 0 gives mid(3), an empty list.
        copyAll(QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}.mid(
            3 - entries));
        QCOMPARE(m_model->rowCount(), entries);
        m_model->appear();
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        // Counted from here so that only writes made by the key presses are checked.
        const int writesBefore = m_pasteboard->writeCount();

        for (const QString& name : keys.split(u' ')) {
            // Parses names such as "Ctrl+Down" or "Enter" into one combined int and splits it into
            // the key code and the modifier bits, because handleKey takes them separately.
            const QKeySequence sequence = QKeySequence::fromString(name);
            const int combined = sequence[0].toCombined();
            const int key = combined & ~Qt::KeyboardModifierMask;
            const auto modifiers = Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
            const bool ours = m_model->handleKey(key, modifiers);
            // Every key without a modifier must be claimed, even Return on an empty list, and
            // every key with one must be declined.
            QCOMPARE(ours, modifiers == Qt::NoModifier);
        }

        QCOMPARE(m_model->selectedIndex(), selected);
        // A copy both closes the page and writes to the pasteboard exactly once; rows with an
        // empty copied column expect neither.
        QCOMPARE(closed.count(), copied.isEmpty() ? 0 : 1);
        QCOMPARE(m_pasteboard->writeCount() - writesBefore, copied.isEmpty() ? 0 : 1);
        if (!copied.isEmpty())
            QCOMPARE(m_pasteboard->text(), copied);
    }

    // The list is new, old; two Downs select row 1, "old", and copySelected writes it back. The
    // rows stay as they are until the next poll moves "old" to the top, and the history still
    // holds two entries, so no duplicate is added.
    void copyBackMovesTheEntryUpAtTheNextPoll() {
        copyAll({QStringLiteral("old"), QStringLiteral("new")});
        m_model->navigateDown();
        m_model->navigateDown();
        m_model->copySelected();
        QCOMPARE(shown(), QStringList({"new", "old"}));
        tick();
        QCOMPARE(shown(), QStringList({"old", "new"}));
        QCOMPARE(m_manager->history().size(), 2);
    }

    // selectedIndexChanged carries a flag as its second argument: false for the first selection
    // from none, true for the move from row 0 to row 1. A scroll request follows each change, and
    // the second asks for row 1.
    void selectionScrollsAndFirstSelectionIsNotAnimated() {
        copyAll({QStringLiteral("a"), QStringLiteral("b")});
        QSignalSpy selected(m_model.get(), &ClipboardPageModel::selectedIndexChanged);
        QSignalSpy scrolled(m_model.get(), &ClipboardPageModel::scrollToRowRequested);
        m_model->navigateDown();
        m_model->navigateDown();
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(0).at(1).toBool(), false);
        QCOMPARE(selected.at(1).at(1).toBool(), true);
        QCOMPARE(scrolled.count(), 2);
        QCOMPARE(scrolled.at(1).at(0).toInt(), 1);
    }

    // The list is c, b, a, so index 2 is "a"; pinning lifts it to the top, which makes index 2 "b"
    // on the second call. Both pinned entries end above the rest, a before b, and neither toggle
    // asks to close the page.
    void pinningKeepsThePageOpen() {
        copyAll({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        m_model->togglePin(m_model->entries().at(2).id);
        m_model->togglePin(m_model->entries().at(2).id);
        QCOMPARE(shown(), QStringList({"a*", "b*", "c"}));
        QCOMPARE(closed.count(), 0);
    }

    void saveAsNote_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("notes");
        QTest::addColumn<bool>("closes");
        QTest::newRow("text") << "a thought" << 1 << true;
        // Only spaces and a line feed: once trimmed there is nothing to save, so no note is made,
        // yet the page still closes.
        QTest::newRow("blank once trimmed") << "  \n " << 0 << true;
    }

    void saveAsNote() {
        QFETCH(QString, text);
        QFETCH(int, notes);
        QFETCH(bool, closes);
        copyAll({text});
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        m_model->saveAsNote(m_model->entries().first().id);
        QCOMPARE(int(m_notes->notes().size()), notes);
        if (notes)
            QCOMPARE(m_notes->notes().first().text, text.trimmed());
        QCOMPARE(closed.count(), closes ? 1 : 0);
    }

    // The context-menu key (or Shift+F10) on the selected entry offers its swipes and its hold
    // ("Pin", "Save as Note", "Show Whole Text"); with nothing selected it offers nothing.
    void theMenuKeysOfferTheSelectedEntrysActions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("the context-menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        // The keypad flag on the menu key still counts as the menu key, while F10 needs Shift.
        QTest::newRow("keypad flag") << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void theMenuKeysOfferTheSelectedEntrysActions() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        copyAll({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        m_model->appear();
        QSignalSpy asked(m_model.get(), &ClipboardPageModel::actionsRequested);
        // Claimed even with nothing selected, though no actions are requested.
        QVERIFY(m_model->handleKey(key, modifiers));
        QCOMPARE(asked.size(), 0); // nothing selected
        QVERIFY(m_model->handleKey(Qt::Key_Down, Qt::NoModifier));
        QVERIFY(m_model->handleKey(Qt::Key_Down, Qt::NoModifier));
        QVERIFY(m_model->handleKey(key, modifiers));
        QCOMPARE(asked.size(), 1);
        // After two Downs on c, b, a, row 1 is "b", and actionsRequested carries that row as its
        // first argument.
        QCOMPARE(asked.at(0).at(0).toInt(), 1);
        const QUuid id = m_model->entries().at(1).id;
        QList<RowAction> actions = m_model->entryActions(id);
        QStringList texts;
        for (const RowAction& action : actions)
            texts.append(action.text);
        QCOMPARE(texts, (QStringList{"Pin", "Save as Note", "Show Whole Text"}));
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        // Pinning "b" lifts it above c and a and keeps the page open; entryActions is asked again
        // below for the current labels, since the first now reads "Unpin".
        actions.at(0).run();
        QCOMPARE(shown(), (QStringList{"b*", "c", "a"}));
        QCOMPARE(m_model->entryActions(id).at(0).text, QStringLiteral("Unpin"));
        QCOMPARE(closed.count(), 0);
        // Save as Note makes a note from "b" and, unlike pinning, closes the page.
        m_model->entryActions(id).at(1).run();
        QCOMPARE(m_notes->notes().size(), 1);
        QCOMPARE(m_notes->notes().first().text, QStringLiteral("b"));
        QCOMPARE(closed.count(), 1);
    }

    // "Show Whole Text" opens the entry as holding the pointer on it does; the next key closes it
    // and does nothing more (a modifier alone keeps it open), as letting the pointer go would.
    void anEntryShownWholeFromTheKeysClosesOnTheNextKey() {
        copyAll({QStringLiteral("a"), QStringLiteral("b")});
        m_model->appear();
        QVERIFY(m_model->handleKey(Qt::Key_Down, Qt::NoModifier));
        const QUuid id = m_model->entries().at(0).id;
        QSignalSpy whole(m_model.get(), &ClipboardPageModel::shownWholeChanged);
        // The third action shows the whole text of row 0's entry, and shownWholeChanged fires
        // once.
        m_model->entryActions(id).at(2).run();
        QCOMPARE(m_model->shownWhole(), id);
        QCOMPARE(whole.size(), 1);
        // A lone Shift press is claimed yet leaves the whole text shown.
        QVERIFY(m_model->handleKey(Qt::Key_Shift, Qt::ShiftModifier));
        QCOMPARE(m_model->shownWhole(), id);
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        const int writes = m_pasteboard->writeCount();
        // Return is claimed but only hides the whole text: the selection stays at 0, nothing is
        // written to the pasteboard and the page stays open.
        QVERIFY(m_model->handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(m_model->shownWhole().isNull());
        QCOMPARE(whole.size(), 2);
        QCOMPARE(m_model->selectedIndex(), 0);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(m_pasteboard->writeCount(), writes);
        // Leaving the page closes it too.
        m_model->showWhole(id);
        // appear also hides an entry shown whole, as well as clearing selection and hover.
        m_model->appear();
        QVERIFY(m_model->shownWhole().isNull());
    }

    // Each call gets a fresh random id that matches no entry; none of them closes the page or
    // writes to the pasteboard.
    void unknownIdsDoNothing() {
        copyAll({QStringLiteral("a")});
        QSignalSpy closed(m_model.get(), &ClipboardPageModel::closeRequested);
        m_model->copyEntry(QUuid::createUuid());
        m_model->saveAsNote(QUuid::createUuid());
        m_model->togglePin(QUuid::createUuid());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(m_pasteboard->writeCount(), 0);
    }

    void hoverOnTheSelectedRowStaysEmpty() {
        copyAll({QStringLiteral("a"), QStringLiteral("b")});
        m_model->navigateDown();
        // Row 0 is selected, so hovering it leaves hoverIndex at -1.
        m_model->setHovered(0, true);
        QCOMPARE(m_model->hoverIndex(), -1);
        m_model->setHovered(1, true);
        QCOMPARE(m_model->hoverIndex(), 1);
        QVERIFY(m_model->index(1).data(ClipboardPageModel::HoveredRole).toBool());
        // Leaving row 0 clears the hover that row 1 held.
        m_model->setHovered(0, false);
        QCOMPARE(m_model->hoverIndex(), -1);
    }

    void appearingClearsSelectionAndHover() {
        copyAll({QStringLiteral("a"), QStringLiteral("b")});
        m_model->navigateDown();
        m_model->setHovered(1, true);
        // appear resets the page for a new showing: no selection and no hover.
        m_model->appear();
        QCOMPARE(m_model->selectedIndex(), -1);
        QCOMPARE(m_model->hoverIndex(), -1);
    }

    void emptyStateFollowsTheHistory() {
        QVERIFY(m_model->isEmpty());
        QSignalSpy empty(m_model.get(), &ClipboardPageModel::emptyChanged);
        copyAll({QStringLiteral("a")});
        // emptyChanged fires once when the first copy arrives and once more when clearHistory
        // empties the list.
        QCOMPARE(empty.count(), 1);
        m_manager->clearHistory();
        QCOMPARE(empty.count(), 2);
        QVERIFY(m_model->isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with init and cleanup
// around every test function and data row.
QTEST_MAIN(tst_ClipboardPageModel)
#include "tst_ClipboardPageModel.moc"
