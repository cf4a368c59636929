/*
 * Tests the notes explorer model, which lists the live notes of a NoteStore, filtered by a search
 * query and a shared TagFilter and sorted by date in either direction. Each test builds a fresh
 * environment, store, filter and model, and add moves the environment clock on a minute before
 * each save so every note is newer than the one before. Most tests change the store or filter and
 * then check the model's filtered list, rows, roles and signals, covering keyboard selection,
 * pointer highlight, empty-state texts and the split of a note into title and body. The search
 * tests compare against a plain scan or a freshly built model, so cached or incremental answers
 * must equal a full search.
 */
#include "TestEnvironment.h"

#include "Features/Notes/NoteSearch.h"
#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using EmptyState = ExplorerModel::EmptyState;
// Registers EmptyState so that it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(EmptyState)

class ExplorerModelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<TagFilter> m_filter;
    std::unique_ptr<ExplorerModel> m_model;

    // Moves the clock a minute on before saving, so each added note is dated later than the one
    // before; the returned id is dereferenced, so the save is taken to succeed.
    QUuid add(const QString& text) {
        m_env->clock().advanceSeconds(60);
        return *m_store->save(text);
    }

    // Titles in the model's current row order, used as the compact form of a whole list in
    // comparisons.
    QStringList titles() const {
        QStringList result;
        for (const Note& note : m_model->filteredNotes())
            result.append(ExplorerModel::title(note.text));
        return result;
    }

    // Empty when nothing is selected or the selected note isn't among the filtered rows, since
    // rowOf then returns a negative row.
    QString selectedTitle() const {
        const int row = m_model->rowOf(m_model->selectedNoteId());
        return row < 0 ? QString() : ExplorerModel::title(m_model->noteAt(row).text);
    }

    // The same set of notes for every filter and sort row:
    //   "alpha" (oldest), "Beta #work" (pinned), "gamma #workshop", "delta #work" (edited last),
    //   "epsilon" (binned), "zeta beta" (pinned).
    void addStandardNotes() {
        const QUuid alpha = add(QStringLiteral("alpha"));
        const QUuid beta = add(QStringLiteral("Beta #work"));
        add(QStringLiteral("gamma #workshop"));
        const QUuid delta = add(QStringLiteral("delta #work"));
        const QUuid epsilon = add(QStringLiteral("epsilon"));
        const QUuid zeta = add(QStringLiteral("zeta beta"));
        m_env->clock().advanceSeconds(60);
        // Each pin, bin and edit gets its own minute. Zeta is pinned before Beta, and newest first
        // shows Beta above zeta although Beta was created earlier, so the date the list sorts by
        // follows the pin, not the creation.
        m_store->togglePin(zeta);
        m_env->clock().advanceSeconds(60);
        m_store->togglePin(beta);
        m_env->clock().advanceSeconds(60);
        m_store->softDelete(epsilon);
        m_env->clock().advanceSeconds(60);
        // The edit makes delta the newest unpinned note: it leads the unpinned rows newest first
        // and ends the list oldest first.
        QVERIFY(m_store->update(delta, QStringLiteral("delta #work edited")));
        Q_UNUSED(alpha);
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_filter = std::make_unique<TagFilter>();
        // The model takes the filter by pointer and the store by reference, and cleanup resets it
        // before both.
        m_model = std::make_unique<ExplorerModel>(m_filter.get(), *m_store);
    }
    void cleanup() {
        m_model.reset();
        m_filter.reset();
        m_store.reset();
        m_env.reset();
    }

    void filtersAndSorts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Pinned notes head the list in both directions; only the order among the pinned notes and
        // among the unpinned ones flips, and the binned epsilon never shows.
        QTest::newRow("everything, newest first")
            << ""
            << "" << true
            << QStringList{"Beta #work", "zeta beta", "delta #work edited", "gamma #workshop", "alpha"};
        QTest::newRow("everything, oldest first")
            << ""
            << "" << false
            << QStringList{"zeta beta", "Beta #work", "alpha", "gamma #workshop", "delta #work edited"};
        // Matching ignores case: "BETA" finds both "Beta #work" and "zeta beta".
        QTest::newRow("capitals find lower case") << "BETA"
                                                  << "" << true << QStringList{"Beta #work", "zeta beta"};
        // The leading space is kept, so " beta" matches only where a space comes before beta, as
        // in "zeta beta".
        QTest::newRow("query is not trimmed") << " beta"
                                              << "" << true << QStringList{"zeta beta"};
        // A lone space is a query too and matches every note that contains a space; "alpha" has
        // none and drops out.
        QTest::newRow("one space is a real search")
            << " "
            << "" << true << QStringList{"Beta #work", "zeta beta", "delta #work edited", "gamma #workshop"};
        QTest::newRow("binned notes never show") << "epsilon"
                                                 << "" << true << QStringList{};
        // Tags match whole and regardless of case: "work" and "Work" find the two #work notes but
        // not #workshop, and "wor" finds nothing.
        QTest::newRow("tag work") << ""
                                  << "work" << true << QStringList{"Beta #work", "delta #work edited"};
        QTest::newRow("tag Work") << ""
                                  << "Work" << false << QStringList{"Beta #work", "delta #work edited"};
        QTest::newRow("tag prefix matches nothing") << ""
                                                    << "wor" << true << QStringList{};
        QTest::newRow("tag and query") << "edit"
                                       << "work" << true << QStringList{"delta #work edited"};
        // The query also searches the tag text in the body, so "#workshop" finds gamma.
        QTest::newRow("query matches the tag text") << "#workshop"
                                                    << "" << true << QStringList{"gamma #workshop"};
    }
    void filtersAndSorts() {
        QFETCH(QString, query);
        QFETCH(QString, tag);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        addStandardNotes();
        // Tag, sort direction and query are set in that order, after the notes exist.
        m_filter->setTag(tag);
        m_model->setSortDescending(descending);
        m_model->setQuery(query);
        QCOMPARE(titles(), expected);
        QCOMPARE(m_model->rowCount(), expected.size());
    }

    void equalDatesKeepStoreOrderInBothDirections() {
        // Saved with no clock advance, so all three share one date; both directions keep the
        // store's order, so the sort direction doesn't reorder equal dates.
        for (const char* text : {"one", "two", "three"})
            m_store->save(QString::fromUtf8(text));
        QCOMPARE(titles(), (QStringList{"one", "two", "three"}));
        m_model->toggleSortOrder();
        QCOMPARE(titles(), (QStringList{"one", "two", "three"}));
    }

    void emptyStates_data() {
        QTest::addColumn<bool>("withNotes");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<EmptyState>("expected");
        // A store holding only binned notes counts as having none; a tag without a match gives the
        // tag state, and once a query is set as well the search state wins.
        const EmptyState nothing{"note.text", "Your saved notes appear here", "Press Ctrl+N for new note"};
        const EmptyState noTag{"magnifyingglass", "No notes found", "No notes match this tag"};
        const EmptyState noSearch{"magnifyingglass", "No notes found", "Try a different search term"};
        QTest::newRow("no notes") << false << ""
                                  << "" << nothing;
        QTest::newRow("only binned notes") << true << ""
                                           << "" << nothing;
        QTest::newRow("tag without match") << true << ""
                                           << "nomatch" << noTag;
        QTest::newRow("tag and search") << true << "x"
                                        << "nomatch" << noSearch;
        QTest::newRow("search only") << true << "zzz"
                                     << "" << noSearch;
    }
    void emptyStates() {
        QFETCH(bool, withNotes);
        QFETCH(QString, query);
        QFETCH(QString, tag);
        QFETCH(EmptyState, expected);
        if (withNotes)
            m_store->softDelete(add(QStringLiteral("binned")));
        m_filter->setTag(tag);
        m_model->setQuery(query);
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->emptyState(), expected);
    }

    void titleAndPreview_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("one line") << "Just one line"
                                  << "Just one line"
                                  << "";
        QTest::newRow("two lines") << "Title\nBody text"
                                   << "Title"
                                   << "Body text";
        // Leading line feeds are skipped for the title, while the body is what follows the first
        // line feed, trimmed, so "First" shows in both.
        QTest::newRow("leading line feed") << "\nFirst\nSecond"
                                           << "First"
                                           << "First\nSecond";
        QTest::newRow("preview trimmed") << "T\n\n  body  \n\n"
                                         << "T"
                                         << "body";
        // The title keeps its spaces; only the body is trimmed.
        QTest::newRow("title not trimmed") << "  spaced \nrest"
                                           << "  spaced "
                                           << "rest";
        // With no text on any line the title falls back to "(Untitled)" and the body is empty.
        QTest::newRow("only line feeds") << "\n\n\n"
                                         << "(Untitled)"
                                         << "";
        QTest::newRow("empty") << ""
                               << "(Untitled)"
                               << "";
        // A carriage return followed by a line feed doesn't break the line, so the whole text is
        // the title; a lone carriage return doesn't either, and only the later line feed splits
        // "a\rb" from "c".
        QTest::newRow("carriage return line feed is one character") << "Title\r\nBody"
                                                                    << "Title\r\nBody"
                                                                    << "";
        QTest::newRow("carriage return alone") << "a\rb\nc"
                                               << "a\rb"
                                               << "c";
        QTest::newRow("three lines") << "A\nB\nC"
                                     << "A"
                                     << "B\nC";
    }
    void titleAndPreview() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(ExplorerModel::title(text), title);
        QCOMPARE(ExplorerModel::bodyText(text), body);
    }

    void rolesDescribeTheCard() {
        // Pinned and carrying two tags in its body, so each role has a value other than its
        // default.
        const QUuid id = add(QStringLiteral("Title\nPreview #a #b"));
        m_store->togglePin(id);
        const QModelIndex index = m_model->index(0);
        QCOMPARE(index.data(ExplorerModel::NoteIdRole).value<QUuid>(), id);
        QCOMPARE(index.data(ExplorerModel::TitleRole).toString(), QStringLiteral("Title"));
        QCOMPARE(index.data(ExplorerModel::BodyRole).toString(), QStringLiteral("Preview #a #b"));
        QCOMPARE(index.data(ExplorerModel::PinnedRole).toBool(), true);
        // Tags come from the #words in the text without the hash: {"a", "b"}.
        QCOMPARE(index.data(ExplorerModel::TagsRole).toStringList(), (QStringList{"a", "b"}));
        QVERIFY(!index.data(ExplorerModel::DateTextRole).toString().isEmpty());
        QCOMPARE(index.data(ExplorerModel::ActiveRole).toBool(), false);

        // Moving the pointer into the row marks it active and emits dataChanged exactly once.
        QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->setPointerInside(id, true);
        QCOMPARE(index.data(ExplorerModel::ActiveRole).toBool(), true);
        QCOMPARE(dataChanged.count(), 1);
    }

    void keysMoveTheSelection_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");
        // The list is c, b, a; with nothing selected either direction starts at the top, c, and
        // moves clamp at both ends rather than wrapping.
        QTest::newRow("down with nothing selected") << "" << 1 << "c";
        QTest::newRow("up with nothing selected") << "" << -1 << "c";
        QTest::newRow("down") << "c" << 1 << "b";
        QTest::newRow("down at the last stays") << "a" << 1 << "a";
        QTest::newRow("up at the first stays") << "c" << -1 << "c";
    }
    void keysMoveTheSelection() {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        for (const char* text : {"a", "b", "c"})
            add(QString::fromUtf8(text));
        if (!start.isEmpty()) {
            // Selects the top row, then steps down until the start note is selected.
            m_model->selectNextNote(1);
            while (selectedTitle() != start)
                m_model->selectNextNote(1);
        }
        m_model->selectNextNote(delta);
        QCOMPARE(selectedTitle(), expected);
    }

    void selectionFilteredOutRestartsAtTheTopAndReturnDoesNothing() {
        add(QStringLiteral("apple"));
        add(QStringLiteral("banana"));
        m_model->selectNextNote(1);
        QCOMPARE(selectedTitle(), QStringLiteral("banana"));
        QVERIFY(m_model->hasSelection());
        // Filtering out the selected banana drops the selection, so Return has nothing to open and
        // the next key starts again from the top, at apple.
        m_model->setQuery(QStringLiteral("app"));
        QVERIFY(!m_model->hasSelection());
        QSignalSpy opened(m_model.get(), &ExplorerModel::openRequested);
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 0);
        m_model->selectNextNote(1);
        QCOMPARE(selectedTitle(), QStringLiteral("apple"));
        m_model->openSelectedNote();
        QCOMPARE(opened.count(), 1);
    }

    void deletingTheSelectionReselects_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // The list is n3, n2, n1. Deleting the middle n2 selects n1, which moves up into its row;
        // deleting the last, n1, selects the new last, n2; deleting the only note leaves nothing
        // selected.
        QTest::newRow("middle: the next moves up") << 3 << "n2"
                                                   << "n1";
        QTest::newRow("last: the new last") << 3 << "n1"
                                            << "n2";
        QTest::newRow("only note: none") << 1 << "n1"
                                         << "";
    }
    void deletingTheSelectionReselects() {
        QFETCH(int, count);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        for (int i = 1; i <= count; ++i)
            add(QStringLiteral("n%1").arg(i));
        m_model->selectNextNote(1);
        while (selectedTitle() != selected)
            m_model->selectNextNote(1);
        const QUuid deletedId = m_model->selectedNoteId();
        QSignalSpy deleted(m_model.get(), &ExplorerModel::noteDeleted);
        m_model->deleteSelectedNote();
        QCOMPARE(deleted.count(), 1);
        // QTRY_VERIFY keeps processing events until the selection changes or the timeout passes,
        // so the new selection may be set after deleteSelectedNote returns.
        QTRY_VERIFY(m_model->selectedNoteId() != deletedId);
        QCOMPARE(selectedTitle(), expected);
        // selectedNoteId is null exactly when no note is expected to be selected.
        QCOMPARE(m_model->selectedNoteId().isNull(), expected.isEmpty());
    }

    void deleteWithoutSelectionDoesNothing() {
        add(QStringLiteral("n1"));
        QSignalSpy deleted(m_model.get(), &ExplorerModel::noteDeleted);
        m_model->deleteSelectedNote();
        QCOMPARE(deleted.count(), 0);
        // With nothing selected there is no signal and nothing goes to the recycle bin.
        QCOMPARE(m_store->recycleBinCount(), 0);
    }

    void clickSelectsAndAsksToOpen() {
        const QUuid id = add(QStringLiteral("n1"));
        add(QStringLiteral("n2"));
        QSignalSpy opened(m_model.get(), &ExplorerModel::openRequested);
        // A click both selects the note and emits openRequested with its id.
        m_model->clickNote(id);
        QCOMPARE(m_model->selectedNoteId(), id);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<QUuid>(), id);
    }

    void highlightFollowsThePointerOnlyWhileNothingIsSelected() {
        const QUuid a = add(QStringLiteral("a"));
        const QUuid b = add(QStringLiteral("b"));
        m_model->setPointerInside(a, true);
        QCOMPARE(m_model->hoverNoteId(), a);
        m_model->selectNextNote(1); // selects b, clears the highlight
        QVERIFY(m_model->hoverNoteId().isNull());
        // While a note is selected, the pointer entering another row doesn't highlight it.
        m_model->setPointerInside(a, true);
        QVERIFY(m_model->hoverNoteId().isNull());
        // Row 0 is the selected b; the pointer leaving it doesn't stop it being active.
        m_model->setPointerInside(b, false);
        QCOMPARE(m_model->data(m_model->index(0), ExplorerModel::ActiveRole).toBool(), true);
    }

    void swipesPinAndBinAndKeepTheSelection() {
        const QUuid a = add(QStringLiteral("a"));
        const QUuid b = add(QStringLiteral("b"));
        m_model->selectNextNote(1);
        QSignalSpy pinned(m_model.get(), &ExplorerModel::notePinned);
        QSignalSpy deleted(m_model.get(), &ExplorerModel::noteDeleted);
        // Pinning a lifts it above b, giving a, b; binning b then leaves only a, and each swipe
        // emits its own signal once.
        m_model->pinNote(a);
        QCOMPARE(titles(), (QStringList{"a", "b"}));
        m_model->deleteNote(b);
        QCOMPARE(titles(), (QStringList{"a"}));
        QCOMPARE(pinned.count(), 1);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(m_model->selectedNoteId(), b); // stale until the next key
    }

    void tagPillSetsTheSharedFilter() {
        add(QStringLiteral("x #work"));
        add(QStringLiteral("y"));
        // filterByTag writes to the shared TagFilter itself, and clearTagFilter brings both notes
        // back.
        m_model->filterByTag(QStringLiteral("work"));
        QCOMPARE(m_filter->tag(), QStringLiteral("work"));
        QCOMPARE(titles(), (QStringList{"x #work"}));
        m_model->clearTagFilter();
        QCOMPARE(m_model->rowCount(), 2);
    }

    void resetStartsAFreshExplorerButKeepsTheTag() {
        add(QStringLiteral("a #t"));
        add(QStringLiteral("b #t"));
        m_filter->setTag(QStringLiteral("t"));
        m_model->setQuery(QStringLiteral("a"));
        m_model->toggleSortOrder();
        m_model->selectNextNote(1);
        // reset clears the query and the selection and restores newest first, but keeps the shared
        // tag, so both #t notes show again with b first.
        m_model->reset();
        QCOMPARE(m_model->query(), QString());
        QVERIFY(m_model->sortDescending());
        QVERIFY(m_model->selectedNoteId().isNull());
        QCOMPARE(m_filter->tag(), QStringLiteral("t"));
        QCOMPARE(titles(), (QStringList{"b #t", "a #t"}));
    }

    void editedTextIsSearchedAfresh() {
        const QUuid id = add(QStringLiteral("old words"));
        m_model->setQuery(QStringLiteral("new"));
        QCOMPARE(m_model->rowCount(), 0);
        // The edited text is searched as soon as the store changes, and "new" matches "NEW"
        // regardless of case.
        QVERIFY(m_store->update(id, QStringLiteral("NEW words")));
        QCOMPARE(m_model->rowCount(), 1);
    }

    void aQueryTypedAgainSeesTheTextsEditedMeanwhile() {
        // The answers to earlier queries are reused when a query comes back, or is shortened or
        // lengthened; an edit since then is searched afresh.
        const QUuid beta = add(QStringLiteral("beta two"));
        add(QStringLiteral("alpha one"));
        // Runs several queries first so their answers are kept; after the edit, each query below,
        // repeated, shortened or lengthened from one of these, must see "Alphabet three" in place
        // of "beta two".
        for (const char* query : {"alpha", "alph", "beta", "bet", "x"})
            m_model->setQuery(query);
        QVERIFY(m_store->update(beta, QStringLiteral("Alphabet three")));
        // The edited note is now the newest, so it comes first. "beta" matches nothing any more,
        // since "Alphabet" holds "bet" but not "beta", and "et t" matches across the space.
        const QList<std::pair<QString, QStringList>> expected = {
            {QStringLiteral("alpha"), {"Alphabet three", "alpha one"}},
            {QStringLiteral("alphab"), {"Alphabet three"}},
            {QStringLiteral("alph"), {"Alphabet three", "alpha one"}},
            {QStringLiteral("bet"), {"Alphabet three"}},
            {QStringLiteral("beta"), {}},
            {QStringLiteral("et t"), {"Alphabet three"}},
        };
        for (const auto& [query, titlesShown] : expected) {
            m_model->setQuery(query);
            QCOMPARE(titles(), titlesShown);
        }
    }

    void typingOnFindsAMatchFurtherInTheText() {
        // Each query holds the one before; a note's match may lie past where the last one was.
        const QStringList texts = {QStringLiteral("me mee MEET"), QStringLiteral("xmeex"),
                                   QStringLiteral("Straße stras STRASSE"), QStringLiteral("ee e")};
        for (const QString& text : texts)
            add(text);
        for (const char* query :
             {"e", "ee", "mee", "meet", "s", "ss", "sse", "asse", "rasse", "stras", "strasse"}) {
            m_model->setQuery(query);
            QStringList expected;
            // The expected list is a plain case-folded substring scan of the texts from newest to
            // oldest, so the model must agree with a full search after each lengthened query.
            for (qsizetype i = texts.size() - 1; i >= 0; --i) { // newest first
                if (texts[i].toCaseFolded().contains(QString(query).toCaseFolded()))
                    expected.append(texts[i]);
            }
            QVERIFY2(titles() == expected, query);
        }
    }

    // Text that Unicode counts as the same is found as the same: an accent written as a combining
    // mark (pasted text) or as one letter, marks in either order, a compatibility ideograph; and
    // case is folded as the user's locale folds it (Turkish dotted and dotless i).
    void equivalentTextIsFound_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");

        const auto row = [](const char* name, const char* locale, const QString& text, const QString& query,
                            bool found) {
            QTest::newRow(name) << QString::fromLatin1(locale) << text << query << found;
        };
        const QString composedCafe = QStringLiteral("Lunch at the caf\u00e9 on Monday");
        const QString decomposedCafe = QStringLiteral("Lunch at the cafe\u0301 on Monday");
        row("NFD text, NFC query", "en_US", decomposedCafe, QStringLiteral("caf\u00e9"), true);
        row("NFC text, NFD query", "en_US", composedCafe, QStringLiteral("cafe\u0301"), true);
        row("NFD text, NFC query in capitals", "en_US", decomposedCafe, QStringLiteral("CAF\u00c9"), true);
        row("NFC text, NFD query in capitals", "en_US", composedCafe, QStringLiteral("CAFE\u0301"), true);
        row("NFD text, plain e is another letter", "en_US", decomposedCafe, QStringLiteral("cafe on"), false);
        row("NFC text, plain e is another letter", "en_US", composedCafe, QStringLiteral("cafe on"), false);
        row("CJK word", "ja_JP", QStringLiteral("\u6771\u4eac\u3067\u4f1a\u8b70"),
            QStringLiteral("\u4f1a\u8b70"), true);
        row("CJK voiced kana, NFD text", "ja_JP", QStringLiteral("\u304b\u3099\u3063\u3053\u3046\u3078"),
            QStringLiteral("\u304c\u3063\u3053\u3046"), true);
        row("CJK voiced kana, NFD query", "ja_JP", QStringLiteral("\u304c\u3063\u3053\u3046\u3078"),
            QStringLiteral("\u304b\u3099\u3063\u3053\u3046"), true);
        row("CJK compatibility ideograph", "ja_JP", QStringLiteral("\u8c48 note"), QStringLiteral("\uf900"),
            true);
        row("Hebrew word", "he_IL", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
            QStringLiteral("\u05e2\u05d5\u05dc\u05dd"), true);
        // Shin with its dot and a qamats, the marks written in either order.
        row("Hebrew marks in another order", "he_IL",
            QStringLiteral("\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd"),
            QStringLiteral("\u05e9\u05b8\u05c1\u05dc"), true);
        row("Turkish: istanbul finds \u0130STANBUL", "tr_TR", QStringLiteral("\u0130STANBUL trip"),
            QStringLiteral("istanbul"), true);
        row("Turkish: \u0131rmak finds IRMAK", "tr_TR", QStringLiteral("IRMAK"), QStringLiteral("\u0131rmak"),
            true);
        row("Turkish: irmak does not find IRMAK", "tr_TR", QStringLiteral("IRMAK"), QStringLiteral("irmak"),
            false);
        row("Turkish: irmak does not find \u0131rmak", "tr_TR", QStringLiteral("\u0131rmak"),
            QStringLiteral("irmak"), false);
        row("Turkish: ISTANBUL is \u0131stanbul", "tr_TR", QStringLiteral("ISTANBUL"),
            QStringLiteral("\u0131stanbul"), true);
        row("English: irmak finds IRMAK", "en_US", QStringLiteral("IRMAK"), QStringLiteral("irmak"), true);
        row("English: \u0131rmak does not find IRMAK", "en_US", QStringLiteral("IRMAK"),
            QStringLiteral("\u0131rmak"), false);
        row("English: irmak does not find \u0131rmak", "en_US", QStringLiteral("\u0131rmak"),
            QStringLiteral("irmak"), false);
    }
    void equivalentTextIsFound() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);

        // The default locale is saved and then set for this row; the scope guard restores it when
        // the function returns, including the early return of a failing QCOMPARE.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        // An unrelated note is added first so that a row count of one shows the match alone rather
        // than every note.
        add(QStringLiteral("an unrelated note"));
        const QUuid id = add(text);
        // A model built after the locale is set; the search helper is also asked directly with the
        // row's locale and must agree with it.
        ExplorerModel model(m_filter.get(), *m_store);
        model.setQuery(query);
        // rowOf is non-negative only when the note is among the rows.
        QCOMPARE(model.rowOf(id) >= 0, found);
        QCOMPARE(model.rowCount(), found ? 1 : 0);
        QCOMPARE(NoteSearch::textContains(text, query, QLocale(locale)), found);

        // The query typed letter by letter reaches the same answer.
        ExplorerModel typed(m_filter.get(), *m_store);
        // Each prefix of the query is set in turn, so the answer is reached by refining earlier
        // ones as the query grows.
        for (qsizetype length = 1; length <= query.size(); ++length)
            typed.setQuery(query.left(length));
        QCOMPARE(typed.rowOf(id) >= 0, found);
    }

    void aChangedListIsOrderedAndSearchedAsAFreshOneWould_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("descending");
        QTest::newRow("newest first") << QString() << true;
        QTest::newRow("oldest first, searching") << QStringLiteral("e") << false;
        QTest::newRow("searching") << QStringLiteral("note 1") << true;
    }
    void aChangedListIsOrderedAndSearchedAsAFreshOneWould() {
        QFETCH(QString, query);
        QFETCH(bool, descending);
        QList<QUuid> ids;
        // All 300 notes are saved without moving the clock, so they share one date and their
        // relative order rests on the store's order.
        for (int i = 0; i < 300; ++i)
            ids.append(*m_store->save(QStringLiteral("note %1").arg(i)));
        m_model->setQuery(query);
        m_model->setSortDescending(descending);
        // Seeded with a fixed value, so the same 40 changes run every time.
        QRandomGenerator random(7);
        for (int step = 0; step < 40; ++step) {
            // Each change comes 1 to 3 seconds after the last, giving it a distinct later date.
            m_env->clock().advanceSeconds(1 + random.bounded(3));
            const QUuid id = ids[random.bounded(ids.size())];
            switch (random.bounded(5)) {
            case 0:
                m_store->togglePin(id);
                break;
            case 1:
                m_store->softDelete(id);
                break;
            case 2:
                // Edited texts contain "e", and the default branch writes "note 1" followed by the
                // step, so changes move notes in and out of both queries.
                m_store->update(id, QStringLiteral("edited %1 e").arg(step));
                break;
            case 3:
                ids.append(*m_store->save(QStringLiteral("new note %1").arg(step)));
                break;
            default:
                m_store->update(id, QStringLiteral("note 1%1").arg(step));
                break;
            }
            // A model built from scratch over the store's current state is the reference; the
            // long-lived model, updated change by change, must list the same ids in the same
            // order.
            ExplorerModel fresh(m_filter.get(), *m_store);
            fresh.setQuery(query);
            fresh.setSortDescending(descending);
            QList<QUuid> expected;
            QList<QUuid> shown;
            for (const Note& note : fresh.filteredNotes())
                expected.append(note.id);
            for (const Note& note : m_model->filteredNotes())
                shown.append(note.id);
            QCOMPARE(shown, expected);
        }
    }

    // Enough notes that a search over all of them is shared between threads: the rows are the
    // notes whose fully case-folded text holds the folded query (ß as ss, İ as i), in the list's
    // order, whether the query is typed on, taken back or replaced.
    void aSearchOverManyNotesFindsExactlyTheMatchingNotes() {
        const QStringList words = {"Straße", "MEETING", "plan", "Zürich", "İstanbul", "ﬁne", "café", "notes"};
        QList<Note> notes;
        QRandomGenerator random(11);
        // 30000 notes of two random words and their index, dated in index order, with every
        // seventh one binned.
        for (int i = 0; i < 30000; ++i) {
            Note note;
            note.id = QUuid::createUuid();
            note.text = QStringLiteral("%1 %2 %3")
                            .arg(words[random.bounded(words.size())], words[random.bounded(words.size())],
                                 QString::number(i));
            note.createdAt = Timestamp(1000.0 + i);
            if (i % 7 == 0)
                note.deletedAt = Timestamp(5000.0 + i);
            notes.append(note);
        }
        // The model goes before the store it refers to; the store is rebuilt after the file is
        // written so that it starts with these notes.
        m_model.reset();
        m_store.reset();
        QVERIFY(
            writeFile(QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes/notes.json")),
                      NotesFormat::encode(notes)));
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_model = std::make_unique<ExplorerModel>(m_filter.get(), *m_store);
        for (const char* query : {"s", "st", "stras", "strass", "strasse", "stra", "", "MEE", "meet", "zü",
                                  "ZÜRICH 1", "i̇", "istanbul", "fine", "é", "plan 2999"}) {
            m_model->setQuery(query);
            QList<QUuid> expected;
            // The expected rows come from a direct scan, newest first, of the live notes that
            // NoteSearch::textContains accepts with its default arguments.
            for (qsizetype i = notes.size() - 1; i >= 0; --i) { // newest first
                if (notes[i].isLive() && NoteSearch::textContains(notes[i].text, QString::fromUtf8(query)))
                    expected.append(notes[i].id);
            }
            // Guards against a vacuous pass: these two queries must match some notes.
            if (QByteArray(query) == "strasse" || QByteArray(query) == "istanbul")
                QVERIFY(!expected.isEmpty());
            QList<QUuid> shown;
            for (const Note& note : m_model->filteredNotes())
                shown.append(note.id);
            QCOMPARE(shown.size(), expected.size());
            QVERIFY2(shown == expected, qPrintable(QString(query)));
        }
    }

    void aSearchAtOnceAfterOpeningSeesEveryNote() {
        // More notes than are made searchable in one turn of the event loop.
        for (int i = 0; i < 9000; ++i)
            m_store->save(i == 8999 ? QStringLiteral("the Ünique one") : QStringLiteral("note %1").arg(i));
        ExplorerModel fresh(m_filter.get(), *m_store);
        // The query is set at once on a new model and differs in case from the text, yet the last
        // note saved must still be found.
        fresh.setQuery(QStringLiteral("üNIQUE"));
        QCOMPARE(fresh.rowCount(), 1);
    }

    void bindingPinningAndEditingMoveRowsInsteadOfResetting_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("signal");
        QTest::newRow("a note binned") << QStringLiteral("bin") << QStringLiteral("removed");
        QTest::newRow("a note pinned") << QStringLiteral("pin") << QStringLiteral("moved");
        QTest::newRow("an older note edited") << QStringLiteral("edit") << QStringLiteral("moved");
        QTest::newRow("a new note") << QStringLiteral("new") << QStringLiteral("reset");
    }
    void bindingPinningAndEditingMoveRowsInsteadOfResetting() {
        QFETCH(QString, change);
        QFETCH(QString, signal);
        const QUuid a = add(QStringLiteral("a"));
        const QUuid b = add(QStringLiteral("b"));
        add(QStringLiteral("c"));
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        // The list is c, b, a. Binning b removes one row, pinning a or editing it a minute later
        // moves a to the top, and a new note resets the model; each row expects exactly one of the
        // three signals.
        if (change == QLatin1String("bin")) {
            m_store->softDelete(b);
        } else if (change == QLatin1String("pin")) {
            m_store->togglePin(a);
        } else if (change == QLatin1String("edit")) {
            m_env->clock().advanceSeconds(60);
            QVERIFY(m_store->update(a, QStringLiteral("a again")));
        } else {
            add(QStringLiteral("d"));
        }
        QCOMPARE(removed.count(), signal == QLatin1String("removed") ? 1 : 0);
        QCOMPARE(moved.count(), signal == QLatin1String("moved") ? 1 : 0);
        QCOMPARE(reset.count(), signal == QLatin1String("reset") ? 1 : 0);
        // Whatever the signal, the rows are the list in order.
        const QList<Note> notes = m_model->filteredNotes();
        // Whatever signal was sent, each row's id must equal the filtered list at that position.
        for (int row = 0; row < m_model->rowCount(); ++row)
            QCOMPARE(m_model->index(row).data(ExplorerModel::NoteIdRole).value<QUuid>(), notes[row].id);
        if (change == QLatin1String("pin") || change == QLatin1String("edit"))
            QCOMPARE(notes.first().id, a);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(ExplorerModelTest)
#include "tst_ExplorerModel.moc"
