/*
 * Tests RecentNotesModel, the list of notes the overlay shows. The list takes its notes from a
 * NoteStore and narrows them with a TagFilter, and the user can select rows with the keys,
 * highlight them with the pointer and use swipe actions on them. init() builds a fresh
 * TestEnvironment, store, filter and model before each test, and cleanup() tears them down in
 * reverse order. Notes are created through the store on the environment's clock, which the tests
 * advance by hand, so edit times and timer delays are exact. The helpers read the model's rows and
 * selection back as note texts. One test holds the global thread pool busy so the store's read is
 * still pending when the model is built.
 */
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Platform/SettingsKeys.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

class RecentNotesModelTest : public QObject {
    Q_OBJECT

private:
    // The model keeps a pointer to m_filter and references to m_store and the environment's parts,
    // so these are declared first and cleanup() resets them in reverse.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<TagFilter> m_filter;
    std::unique_ptr<RecentNotesModel> m_model;

    // Notes "n1".."nCount", created a minute apart, so "nCount" is the newest.
    QList<QUuid> addNotes(int count, double secondsApart = 60.0) {
        QList<QUuid> ids;
        for (int i = 1; i <= count; ++i) {
            // The clock moves before each save, so with the default spacing n1 sits 60 s after the
            // start and n3 sits 180 s after it; with 0 every note shares one time.
            m_env->clock().advanceSeconds(secondsApart);
            // save() returns an optional id that is dereferenced here, so each helper call assumes
            // every save succeeds.
            ids.append(*m_store->save(QStringLiteral("n%1").arg(i)));
        }
        return ids;
    }

    // Texts in the model's display order, newest edit first, at most visibleCount of them.
    QStringList visibleTexts() const {
        QStringList texts;
        for (const Note& note : m_model->visibleNotes())
            texts.append(note.text);
        return texts;
    }

    // Gives an empty string whenever the store returns no note for the selected id, and several
    // data tables use "" to mean that.
    QString selectedText() const {
        const std::optional<Note> note = m_store->note(m_model->selectedNoteId());
        return note ? note->text : QString();
    }

    // The first call selects the top row when nothing is selected; later calls step down until the
    // text is found or the loop runs out. For example, with n1..n5 and "n3" the calls reach n5,
    // then n4, then n3.
    void selectText(const QString& text) {
        m_model->selectNextNote(1);
        for (int i = 0; i < RecentNotesModel::visibleCount && selectedText() != text; ++i)
            m_model->selectNextNote(1);
        QCOMPARE(selectedText(), text);
    }

private Q_SLOTS:
    // Qt runs this before every test function and every data row, so no state carries between
    // them.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_filter = std::make_unique<TagFilter>();
        m_model = std::make_unique<RecentNotesModel>(
            m_filter.get(), RecentNotesModel::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    }
    // The model goes first because it refers to the filter, the store and the environment; the
    // environment goes last because the store was built from its seams.
    void cleanup() {
        m_model.reset();
        m_filter.reset();
        m_store.reset();
        m_env.reset();
    }

    // The panel at launch is built while the store still reads "notes.json" on a worker: the list
    // shows no notes rather than wait, and fills in when the read is done. Whoever needs the notes
    // themselves gets them at once, even with every worker busy.
    void aListShownBeforeTheNotesAreReadFillsInAfter() {
        // The notes are written to storage first so that the next store built on the same seams
        // must read them back.
        addNotes(3);
        m_store->waitUntilWritten();
        // The model is released before the store it refers to.
        m_model.reset();
        m_store.reset();

        QThreadPool& pool = *QThreadPool::globalInstance();
        const int threads = pool.maxThreadCount();
        // With one worker and that worker blocked, the store's read cannot start until hold is
        // released.
        pool.setMaxThreadCount(1);
        QSemaphore started;
        QSemaphore hold;
        const auto occupyTheWorker = [&] {
            pool.start([&] {
                started.release();
                hold.acquire();
            });
            // Waiting on started makes sure the worker is already inside the blocking task before
            // the store is constructed.
            started.acquire();
        };
        occupyTheWorker();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_model = std::make_unique<RecentNotesModel>(
            m_filter.get(), RecentNotesModel::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
        // The spy is attached after construction, so the single expected notesChanged can only
        // come from the finished read.
        QSignalSpy changed(m_model.get(), &RecentNotesModel::notesChanged);
        QVERIFY(m_model->isWaitingForNotes());
        QVERIFY(visibleTexts().isEmpty());
        // Unblocking the worker lets the queued read run.
        hold.release();
        // QTRY_COMPARE keeps processing events until the signal arrives or the timeout passes.
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!m_model->isWaitingForNotes());
        QCOMPARE(visibleTexts(), (QStringList{"n3", "n2", "n1"}));

        m_model.reset();
        m_store.reset();
        // In this second round the worker is blocked again, yet notes() must still return all
        // three notes without waiting for it.
        occupyTheWorker();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        QCOMPARE(m_store->notes().size(), 3);
        // The task is released and the thread count restored so the global pool is as before for
        // later tests.
        hold.release();
        pool.waitForDone();
        pool.setMaxThreadCount(threads);
    }

    void listsTheFiveLatestEditsFirst_data() {
        QTest::addColumn<double>("secondsApart");
        QTest::addColumn<QStringList>("expected");
        // Six notes a minute apart: the five newest are shown and n1 is left out.
        QTest::newRow("different dates") << 60.0 << QStringList{"n6", "n5", "n4", "n3", "n2"};
        // With spacing 0 every note has the same time, so the earlier-created notes win: n1..n5
        // are shown and n6 is dropped.
        QTest::newRow("equal dates keep creation order") << 0.0 << QStringList{"n1", "n2", "n3", "n4", "n5"};
    }
    void listsTheFiveLatestEditsFirst() {
        QFETCH(double, secondsApart);
        QFETCH(QStringList, expected);
        addNotes(6, secondsApart);
        QCOMPARE(visibleTexts(), expected);

        // The sixth note cannot be reached with the keys.
        for (int i = 0; i < 10; ++i)
            m_model->selectNextNote(1);
        // Ten steps down stop at the last visible row, which is the last expected text in both
        // rows.
        QCOMPARE(selectedText(), expected.last());
    }

    void editsAndPinsMoveANoteUpButPinningGivesNoGroup() {
        const QList<QUuid> ids = addNotes(3);
        // Advancing before the edit makes the edited note the newest.
        m_env->clock().advanceSeconds(60);
        QVERIFY(m_store->update(ids[0], QStringLiteral("n1 edited")));
        QCOMPARE(visibleTexts(), (QStringList{"n1 edited", "n3", "n2"}));

        m_env->clock().advanceSeconds(60);
        // The pin happens a minute after the edit and moves n2 to the top, so pinning affects the
        // order just as an edit does.
        m_model->pinNote(ids[1]);
        QCOMPARE(visibleTexts(), (QStringList{"n2", "n1 edited", "n3"}));
        m_env->clock().advanceSeconds(60);
        QVERIFY(m_store->update(ids[2], QStringLiteral("n3 edited")));
        QCOMPARE(visibleTexts().first(), QStringLiteral("n3 edited")); // the pinned note is not held on top
    }

    void binnedNotesAreLeftOut() {
        const QList<QUuid> ids = addNotes(3);
        // ids[2] is n3, the newest, so the two remaining notes keep their order.
        m_store->softDelete(ids[2]);
        QCOMPARE(visibleTexts(), (QStringList{"n2", "n1"}));
    }

    void tagFilterMatchesWholeTagsInLowerCase_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Matching ignores case ("Work" finds "#work") and needs the whole tag, so "work" does not
        // find "#workshop" and "wor" finds nothing.
        QTest::newRow("work") << "work" << QStringList{"plan #work #home", "call #work"};
        QTest::newRow("Work") << "Work" << QStringList{"plan #work #home", "call #work"};
        QTest::newRow("workshop") << "workshop" << QStringList{"saw #workshop"};
        QTest::newRow("prefix only") << "wor" << QStringList{};
        // An empty filter shows all four notes newest first; "plan #work #home" was saved last.
        QTest::newRow("none") << ""
                              << QStringList{"plan #work #home", "saw #workshop", "call #work", "plain"};
    }
    void tagFilterMatchesWholeTagsInLowerCase() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        for (const char* text : {"plain", "call #work", "saw #workshop", "plan #work #home"}) {
            m_env->clock().advanceSeconds(60);
            m_store->save(QString::fromUtf8(text));
        }
        QSignalSpy changed(m_model.get(), &RecentNotesModel::notesChanged);
        m_model->filterByTag(filter);
        // An empty filter leaves the list as it was, so no notesChanged is emitted; any other
        // filter here emits exactly one.
        QCOMPARE(changed.count(), filter.isEmpty() ? 0 : 1);
        QCOMPARE(visibleTexts(), expected);

        // Clearing the filter brings back all four notes whichever row ran.
        m_model->clearTagFilter();
        QCOMPARE(visibleTexts().size(), 4);
    }

    void keysMoveTheSelectionWithinTheVisibleRows_data() {
        QTest::addColumn<QString>("start"); // "" = nothing selected
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");
        // With nothing selected, either key selects the top row, n5, instead of moving from it.
        QTest::newRow("down selects the top row") << "" << 1 << "n5";
        QTest::newRow("up selects the top row too") << "" << -1 << "n5";
        QTest::newRow("down") << "n4" << 1 << "n3";
        QTest::newRow("up") << "n3" << -1 << "n4";
        // Movement stops at both ends of the visible rows and does not wrap around.
        QTest::newRow("down on the last row stays") << "n1" << 1 << "n1";
        QTest::newRow("up on the first row stays") << "n5" << -1 << "n5";
    }
    void keysMoveTheSelectionWithinTheVisibleRows() {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        addNotes(5);
        if (!start.isEmpty())
            selectText(start);
        m_model->selectNextNote(delta);
        QCOMPARE(selectedText(), expected);
    }

    // ids[0] is n1 and ids[2] is n3, the top row.
    void keysClearTheHighlightAndIgnoreTheHiddenList() {
        const QList<QUuid> ids = addNotes(3);
        m_model->setPointerInside(ids[0], true);
        QCOMPARE(m_model->hoverNoteId(), ids[0]);
        // A key press drops the pointer highlight and selects the top row.
        m_model->selectNextNote(1);
        QVERIFY(m_model->hoverNoteId().isNull());
        QCOMPARE(m_model->selectedNoteId(), ids[2]);

        // With the explorer shown, the keys neither move the selection nor open the selected note.
        m_model->setExplorerShown(true);
        m_model->selectNextNote(1);
        QCOMPARE(m_model->selectedNoteId(), ids[2]);
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 0);
    }

    void staleSelectionRestartsAtTheTop() {
        const QList<QUuid> ids = addNotes(3);
        selectText(QStringLiteral("n2"));
        // deleteNote leaves the selected id on the binned note, as the next check shows.
        m_model->deleteNote(ids[1]); // a swipe: no reselection
        QCOMPARE(m_model->selectedNoteId(), ids[1]);
        // A key press after the selected note is gone starts again at the top row, n3, instead of
        // moving from the missing one.
        m_model->selectNextNote(1);
        QCOMPARE(selectedText(), QStringLiteral("n3"));
    }

    void noRowsClearSelectionAndHighlight() {
        const QList<QUuid> ids = addNotes(1);
        selectText(QStringLiteral("n1"));
        // No note has the tag "nothing", so the list is empty.
        m_model->filterByTag(QStringLiteral("nothing"));
        // A key press on an empty list clears both the selection and the highlight.
        m_model->selectNextNote(1);
        QVERIFY(m_model->selectedNoteId().isNull());
        QVERIFY(m_model->hoverNoteId().isNull());
    }

    void deletingTheSelectionSelectsTheNextRow_data() {
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected"); // "" = no selection afterwards
        QTest::addColumn<int>("visibleAfter");
        // The selection moves to the next row down. For "3rd of 5" the rows are n5..n1, n3 is
        // deleted, and n2 follows.
        QTest::newRow("3rd of 5") << 5 << "n3"
                                  << "n2" << 4;
        // The rows are n6..n2; deleting n2 lets n1 move into view, and n1 is selected with five
        // rows still shown.
        QTest::newRow("5th of 6: the sixth moves up") << 6 << "n2"
                                                      << "n1" << 5;
        // There is no row below n1, so the new last row, n2, is chosen.
        QTest::newRow("5th of 5: the new last") << 5 << "n1"
                                                << "n2" << 4;
        QTest::newRow("first of 5") << 5 << "n5"
                                    << "n4" << 4;
        // Deleting the only note leaves no rows and no selection, so selectedText() is "".
        QTest::newRow("the only row") << 1 << "n1"
                                      << "" << 0;
    }
    void deletingTheSelectionSelectsTheNextRow() {
        QFETCH(int, noteCount);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        QFETCH(int, visibleAfter);
        addNotes(noteCount);
        selectText(selected);
        const QUuid deletedId = m_model->selectedNoteId();
        QSignalSpy deleted(m_model.get(), &RecentNotesModel::noteDeleted);

        m_model->deleteSelectedNote();
        // noteDeleted carries the id of the deleted note, and the store keeps that note with a
        // deletedAt time instead of removing it.
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).value<QUuid>(), deletedId);
        QVERIFY(m_store->note(deletedId)->deletedAt.has_value());
        // QTRY_COMPARE processes events while it waits, so the check passes whether the
        // reselection happens during the call or after it.
        QTRY_COMPARE(selectedText(), expected);
        QCOMPARE(m_model->visibleNotes().size(), visibleAfter);
    }

    void keysIgnoreAStaleSelection() {
        const QList<QUuid> ids = addNotes(3);
        selectText(QStringLiteral("n2"));
        // After the swipe, selectedNoteId still names the binned n2, but hasSelection reports
        // false.
        m_model->deleteNote(ids[1]);
        QVERIFY(!m_model->hasSelection());
        QSignalSpy deleted(m_model.get(), &RecentNotesModel::noteDeleted);
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);
        m_model->deleteSelectedNote();
        m_model->openSelectedNote();
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(opened.count(), 0);
        // The count of 1 comes from the swipe alone; neither key action acted on the stale
        // selection.
        QCOMPARE(m_store->recycleBinCount(), 1);

        // Nothing selected: nothing happens either.
        RecentNotesModel fresh(m_filter.get(), {*m_store, m_env->defaults(), m_env->clock()});
        fresh.deleteSelectedNote();
        QCOMPARE(m_store->recycleBinCount(), 1);
    }

    void twoQuickDeletionsEachReselect() {
        addNotes(6);
        // The rows are n6..n2, and n5 is the second row.
        selectText(QStringLiteral("n5"));
        m_model->deleteSelectedNote();
        // The second call comes before the reselection is seen, so it finds n5 already binned and
        // does nothing; the bin count of 1 shows only one deletion happened.
        m_model->deleteSelectedNote(); // still names n5, already binned: a stale selection
        QTRY_COMPARE(selectedText(), QStringLiteral("n4"));
        QCOMPARE(m_store->recycleBinCount(), 1);
    }

    void returnOpensTheSelectedNote() {
        const QList<QUuid> ids = addNotes(2);
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);
        // With nothing selected, Return opens nothing.
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 0);
        // The top row is n2, which is ids[1]; opening it leaves it selected.
        m_model->selectNextNote(1);
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<QUuid>(), ids[1]);
        QCOMPARE(m_model->selectedNoteId(), ids[1]);
        QVERIFY(m_model->hasSelection());

        // Back to typing: Return belongs to the editor again.
        m_model->clearSelection();
        QVERIFY(!m_model->hasSelection());
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 1);
    }

    // The menu keys offer the selected note's swipes: "Pin" (then "Unpin") and "Delete", which
    // moves the selection on as Ctrl+Backspace does. Without a selection nothing is offered.
    void theMenuKeysOfferTheSelectedNotesSwipes() {
        addNotes(3);
        QSignalSpy asked(m_model.get(), &RecentNotesModel::actionsRequested);
        m_model->offerSelectedNoteActions();
        QCOMPARE(asked.count(), 0);
        selectText(QStringLiteral("n2"));
        const QUuid id = m_model->selectedNoteId();
        m_model->offerSelectedNoteActions();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).value<QUuid>(), id);
        // The first entry's text follows the pinned state ("Pin" or "Unpin"); the second is
        // "Delete".
        QList<RowAction> actions = m_model->noteActions(id);
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).text, QStringLiteral("Pin"));
        QCOMPARE(actions.at(1).text, QStringLiteral("Delete"));
        QSignalSpy pinned(m_model.get(), &RecentNotesModel::notePinned);
        actions.at(0).run();
        QVERIFY(m_store->note(id)->pinned);
        QCOMPARE(pinned.count(), 1);
        QCOMPARE(m_model->noteActions(id).at(0).text, QStringLiteral("Unpin"));
        QSignalSpy deleted(m_model.get(), &RecentNotesModel::noteDeleted);
        // The list is fetched again after pinning, and its Delete entry acts like
        // deleteSelectedNote: it emits noteDeleted, bins the note and moves the selection to
        // another row.
        m_model->noteActions(id).at(1).run();
        QCOMPARE(deleted.count(), 1);
        QVERIFY(m_store->note(id)->deletedAt.has_value());
        QTRY_VERIFY(m_model->hasSelection());
        QVERIFY(m_model->selectedNoteId() != id);
        // An id the store does not know gives no actions.
        QVERIFY(m_model->noteActions(QUuid::createUuid()).isEmpty());
    }

    void swipeActionsReportForTheToasts() {
        const QList<QUuid> ids = addNotes(2);
        QSignalSpy pinned(m_model.get(), &RecentNotesModel::notePinned);
        // pinNote toggles the pin, and notePinned is emitted on both calls whichever way the pin
        // went.
        m_model->pinNote(ids[0]);
        QVERIFY(m_store->note(ids[0])->pinned);
        m_model->pinNote(ids[0]);
        QVERIFY(!m_store->note(ids[0])->pinned);
        QCOMPARE(pinned.count(), 2); // "Pinned" both ways
    }

    void tapOpensAndKeepsTheHighlightOnTheLoadedNote_data() {
        QTest::addColumn<bool>("editorLoadsIt");
        QTest::addColumn<bool>("highlightStays");
        QTest::newRow("the tapped note is loaded") << true << true;
        QTest::newRow("another note was loaded meanwhile") << false << false;
    }
    void tapOpensAndKeepsTheHighlightOnTheLoadedNote() {
        QFETCH(bool, editorLoadsIt);
        QFETCH(bool, highlightStays);
        const QList<QUuid> ids = addNotes(3);
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);
        QSignalSpy editing(m_model.get(), &RecentNotesModel::editingNoteIdChanged);
        // Stands in for the editor: on each open request it writes the loaded note's id to the
        // setting as upper-case text without braces, either the requested note or, in the second
        // row, ids[0].
        connect(m_model.get(), &RecentNotesModel::openRequested, this, [&](const QUuid& id) {
            const QUuid loaded = editorLoadsIt ? id : ids[0];
            m_env->defaults().setValue(SettingsKey::editingNoteId,
                                       loaded.toString(QUuid::WithoutBraces).toUpper());
        });

        // A tap opens the note without selecting it and highlights the tapped row.
        m_model->tapNote(ids[1]);
        QCOMPARE(opened.count(), 1);
        QVERIFY(!m_model->hasSelection()); // Return stays the editor's

        QCOMPARE(m_model->hoverNoteId(), ids[1]);
        // One change comes from the setting written inside the openRequested handler.
        QCOMPARE(editing.count(), 1);

        // The highlight is checked against the editing note once hoverCheckDelayMs has passed on
        // the test clock; one millisecond short of that delay it is still untouched.
        m_env->clock().advance(RecentNotesModel::hoverCheckDelayMs - 1);
        QCOMPARE(m_model->hoverNoteId(), ids[1]);
        m_env->clock().advance(1);
        // Once the delay has passed, the highlight stays only if the editor loaded the tapped
        // note; otherwise it is cleared.
        QCOMPARE(m_model->hoverNoteId(), highlightStays ? ids[1] : QUuid());
    }

    void highlightFollowsThePointerOnlyWhileNothingIsSelected() {
        const QList<QUuid> ids = addNotes(3);
        m_model->setPointerInside(ids[0], true);
        QCOMPARE(m_model->hoverNoteId(), ids[0]);
        m_model->setPointerInside(ids[0], false);
        QVERIFY(m_model->hoverNoteId().isNull());

        // The first step selects the top row, n3, and the second moves to n2, which is ids[1].
        m_model->selectNextNote(1);
        m_model->selectNextNote(1);
        QCOMPARE(m_model->selectedNoteId(), ids[1]);
        // While a note is selected, entering or leaving a row never sets the highlight.
        m_model->setPointerInside(ids[2], true);
        QVERIFY(m_model->hoverNoteId().isNull());
        m_model->setPointerInside(ids[1], false);
        QVERIFY(m_model->hoverNoteId().isNull());
        m_model->setPointerInside(ids[1], true);
        QVERIFY(m_model->hoverNoteId().isNull());
    }

    void editingNoteIdFollowsTheSetting() {
        const QList<QUuid> ids = addNotes(1);
        QSignalSpy editing(m_model.get(), &RecentNotesModel::editingNoteIdChanged);
        // The model reads the editing note id from the setting and parses it.
        m_env->defaults().setValue(SettingsKey::editingNoteId,
                                   ids[0].toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(m_model->editingNoteId(), ids[0]);
        // A value that does not parse gives a null id.
        m_env->defaults().setValue(SettingsKey::editingNoteId, QStringLiteral("not a uuid"));
        QVERIFY(m_model->editingNoteId().isNull());
        m_env->defaults().setValue(SettingsKey::editingNoteId, QString());
        // Only changes of the parsed id are signalled: the id is set (1), then the bad text clears
        // it (2), and the empty string leaves it null, so no third signal.
        QCOMPARE(editing.count(), 2);
    }

    void aFilterChangeKeepsTheSelection() {
        const QList<QUuid> ids = addNotes(2);
        selectText(QStringLiteral("n1"));
        // The filter hides both notes, yet the selection still names n1.
        m_model->filterByTag(QStringLiteral("other"));
        QCOMPARE(m_model->selectedNoteId(), ids[0]);
    }

    // The list follows each change of one note from that note alone; after any mix of changes it
    // shows what a list read afresh from the store shows.
    void followsChangesAsAFreshListWould_data() {
        // Fixed seeds make each run draw the same sequence of operations.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("filter");
        for (const quint32 seed : {1u, 2u, 3u, 4u}) {
            QTest::addRow("seed %u", seed) << seed << QString();
            QTest::addRow("seed %u, filtered", seed) << seed << QStringLiteral("work");
        }
    }
    void followsChangesAsAFreshListWould() {
        QFETCH(quint32, seed);
        QFETCH(QString, filter);
        QRandomGenerator random(seed);
        // The model under test and the reference model use separate filters set to the same tag.
        m_filter->setTag(filter);
        TagFilter freshFilter;
        freshFilter.setTag(filter);
        const Timestamp start = m_env->clock().now();
        const auto texts = [](const QList<Note>& notes) {
            QStringList texts;
            for (const Note& note : notes)
                texts.append(note.text);
            return texts;
        };
        QList<QUuid> ids;
        for (int step = 0; step < 400; ++step) {
            // Mostly later, now and then the same moment (equal dates) or an earlier one (a clock
            // set back).
            const int when = int(random.bounded(10));
            // One draw in ten jumps to any second in the first hour after the start, which may be
            // earlier than now; draws 1 and 2 keep the time; draws 3 to 9 move on 1 to 60 seconds.
            if (when == 0)
                m_env->clock().setNow(start.addSeconds(random.bounded(3600)));
            else if (when > 2)
                m_env->clock().advanceSeconds(1 + random.bounded(60));
            const QString text =
                QStringLiteral("note %1%2").arg(step).arg(random.bounded(3) == 0 ? " #work" : "");
            // ids keeps notes that were binned or purged, so updates, pins, deletes and restores
            // can also land on notes that are binned or gone; the results of these calls are not
            // checked.
            const QUuid id = ids.isEmpty() ? QUuid() : ids.at(random.bounded(qsizetype(ids.size())));
            // Until three notes exist every step saves; after that cases 0 and most of 6 save, 1
            // and 2 update, and the rest pin, bin, restore or now and then empty the bin.
            switch (ids.size() < 3 ? 0 : random.bounded(7)) {
            case 0:
                ids.append(*m_store->save(text));
                break;
            case 1:
            case 2:
                m_store->update(id, text);
                break;
            case 3:
                m_store->togglePin(id);
                break;
            case 4:
                m_store->softDelete(id);
                break;
            case 5:
                m_store->restore(id);
                break;
            case 6:
                if (random.bounded(8) == 0)
                    m_store->emptyRecycleBin();
                else
                    ids.append(*m_store->save(text));
                break;
            }
            // A model built afresh from the store's current state is the reference for the
            // long-lived model after every step.
            RecentNotesModel fresh(&freshFilter, {*m_store, m_env->defaults(), m_env->clock()});
            const QStringList expected = texts(fresh.visibleNotes());
            const QStringList shown = texts(m_model->visibleNotes());
            // A failure names the step and both lists joined with "|".
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("step %1: %2 instead of %3")
                                                       .arg(step)
                                                       .arg(shown.join(u'|'), expected.join(u'|'))));
        }
    }

    void aChangeOfOneNoteIsAnnouncedOnce() {
        const QList<QUuid> ids = addNotes(6);
        QSignalSpy changed(m_model.get(), &RecentNotesModel::notesChanged);
        m_store->update(ids[2], QStringLiteral("n3 edited"));
        m_store->softDelete(ids[5]);
        m_store->emptyRecycleBin();
        // Each of the three store changes gives exactly one notesChanged.
        QCOMPARE(changed.count(), 3);
        // Binning n6 lets n1 back into view, and the edited n3 stays on top.
        QCOMPARE(visibleTexts(), (QStringList{"n3 edited", "n5", "n4", "n2", "n1"}));
    }
};

// The test needs no GUI; QCoreApplication provides the event loop that the QTRY checks and queued
// work use.
QTEST_GUILESS_MAIN(RecentNotesModelTest)
#include "tst_RecentNotesModel.moc"
