/*
 * Tests NoteStore against a TestEnvironment that supplies its settings, clock, notification center
 * and folders. They check the notes list, the posted notesUpdated names, the notesChanged,
 * noteChanged and currentDraftChanged signals, and the bytes in the notes file and its mirror in
 * the documents folder. Writes may still be in flight after a call returns, so every check of the
 * files calls waitUntilWritten first. A fresh environment and store are built before each test and
 * dropped after it. A restart is played by resetting the store and building another on the same
 * environment.
 */
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Platform/AppPaths.h"
#include "Platform/SettingsKeys.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// The default notes file, in the Notes folder under the support directory; notesDirectoryPath
// gives that folder when no other path is set.
QString notesFilePath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes/notes.json"));
}

// The mirror copy in the documents directory. aFailedWriteKeepsTheChangeInMemory shows that it
// still takes changes when the main file cannot.
QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

// Kept as a QString so it compares directly with the list that takePosted returns.
const QString kNotesUpdated = QString::fromLatin1(NotificationName::notesUpdated);

} // namespace

class NoteStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every test starts with its own environment and a store
    // built from it.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    }
    // The store is built from the environment's seams, so it is dropped before the environment.
    void cleanup() {
        m_store.reset();
        m_env.reset();
    }

    void saveMakesANoteWithTagsAndAnnouncesIt() {
        QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
        const Timestamp now = m_env->clock().now();
        // save trims whitespace at both ends but keeps the inner CRLF. Tags come from the #words,
        // lower-cased, in the order they appear.
        const auto id = m_store->save(QStringLiteral("  \n Buy milk #Errands #home\r\nnow  \t\n"));
        QVERIFY(id);
        QCOMPARE(m_store->notes().size(), 1);
        const Note note = *m_store->note(*id);
        QCOMPARE(note.text, QStringLiteral("Buy milk #Errands #home\r\nnow")); // CRLF kept by save
        QCOMPARE(note.createdAt, now);
        QVERIFY(!note.updatedAt && !note.deletedAt && !note.pinned);
        QCOMPARE(note.tags, QStringList({QStringLiteral("errands"), QStringLiteral("home")}));
        // One change posts exactly one notification and emits one notesChanged.
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(notesOnDisk(), m_store->notes());
    }

    void emptyTextNeverBecomesANote() {
        // Text that is only whitespace gives no id and no note.
        QVERIFY(!m_store->save(QStringLiteral(" \n\t\r\n ")));
        const auto id = m_store->save(QStringLiteral("kept"));
        m_env->takePosted();
        QVERIFY(!m_store->update(*id, QStringLiteral("\r\n  ")));
        // autosaveToNotes with an id and blank text leaves the note alone and hands the same id
        // back, while the same text with no id gives nothing.
        QCOMPARE(m_store->autosaveToNotes(id, QStringLiteral(" ")), id);
        QVERIFY(!m_store->autosaveToNotes(std::nullopt, QStringLiteral("\n")));
        QCOMPARE(m_store->notes().size(), 1);
        QCOMPARE(m_store->notes().at(0).text, QStringLiteral("kept"));
        // None of the rejected calls posted anything.
        QVERIFY(m_env->takePosted().isEmpty());
    }

    void unknownIdsChangeNothing() {
        m_store->save(QStringLiteral("one"));
        m_env->takePosted();
        // The file is read only after the save has landed, so it can be compared byte for byte
        // afterwards.
        m_store->waitUntilWritten();
        const QByteArray before = readFile(notesFilePath());
        const QUuid unknown = QUuid::createUuid();
        QVERIFY(!m_store->update(unknown, QStringLiteral("x")));
        // autosaveToNotes with an unknown id hands that id back, yet it creates no note and writes
        // nothing.
        QCOMPARE(m_store->autosaveToNotes(unknown, QStringLiteral("x")), std::optional<QUuid>(unknown));
        m_store->togglePin(unknown);
        m_store->softDelete(unknown);
        m_store->restore(unknown);
        QVERIFY(m_env->takePosted().isEmpty());
        m_store->waitUntilWritten();
        QCOMPARE(readFile(notesFilePath()), before);
        QCOMPARE(m_store->indexOf(unknown), -1);
        QVERIFY(!m_store->note(unknown));
    }

    void saveKeepsCrlfWhileUpdateNormalisesIt() {
        const auto id = m_store->save(QStringLiteral("line one\r\nline two"));
        m_env->takePosted();
        m_env->clock().advanceSeconds(5);
        // The same text with line feeds only is a change for update, which stores it with LF.
        QVERIFY(m_store->update(*id, QStringLiteral("line one\nline two")));
        QCOMPARE(m_store->note(*id)->text, QStringLiteral("line one\nline two"));
        // updatedAt takes the clock after the five-second advance, while createdAt stays as it
        // was.
        QCOMPARE(m_store->note(*id)->updatedAt, std::optional<Timestamp>(m_env->clock().now()));
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        // And CRLF given to update is the same text now: no write, no announcement.
        QVERIFY(m_store->update(*id, QStringLiteral("line one\r\nline two\r\n")));
        QVERIFY(m_env->takePosted().isEmpty());
    }

    void updateWithTheSameTextPostsNothing() {
        const auto id = m_store->save(QStringLiteral("same #tag"));
        m_env->takePosted();
        QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
        m_store->waitUntilWritten();
        const QByteArray before = readFile(notesFilePath());
        m_env->clock().advanceSeconds(10);
        // After trimming, the text equals the stored one: update returns true, but updatedAt stays
        // empty, nothing is posted and the file is not rewritten.
        QVERIFY(m_store->update(*id, QStringLiteral("  same #tag\n")));
        QVERIFY(m_env->takePosted().isEmpty());
        QCOMPARE(changed.size(), 0);
        QVERIFY(!m_store->note(*id)->updatedAt);
        m_store->waitUntilWritten();
        QCOMPARE(readFile(notesFilePath()), before);
    }

    void updateKeepsIdentityPinAndBinState() {
        const auto id = m_store->save(QStringLiteral("first #a"));
        // The note is pinned and binned first, so the test can check that update keeps both
        // states.
        m_store->togglePin(*id);
        m_store->softDelete(*id);
        const Note before = *m_store->note(*id);
        m_env->clock().advanceSeconds(3);
        QVERIFY(m_store->update(*id, QStringLiteral("second #b")));
        const Note after = *m_store->note(*id);
        QCOMPARE(after.createdAt, before.createdAt);
        QVERIFY(after.pinned);
        QCOMPARE(after.deletedAt, before.deletedAt);
        // The tags are taken again from the new text, so #a is dropped and only b is left.
        QCOMPARE(after.tags, QStringList{QStringLiteral("b")});
        QCOMPARE(after.updatedAt, std::optional<Timestamp>(m_env->clock().now()));
    }

    void autosaveWithAnActiveIdUpdatesThatNote() {
        const auto id = m_store->save(QStringLiteral("draft"));
        m_store->softDelete(*id);
        m_env->takePosted();
        // An id given to autosave updates that note even when it is binned, and the trailing CRLF
        // is trimmed.
        QCOMPARE(m_store->autosaveToNotes(id, QStringLiteral("draft grows\r\n")), id);
        QCOMPARE(m_store->note(*id)->text, QStringLiteral("draft grows"));
        QVERIFY(m_store->note(*id)->deletedAt); // a binned note stays binned
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        // Autosaving the same text again returns the id and posts nothing.
        QCOMPARE(m_store->autosaveToNotes(id, QStringLiteral("draft grows")), id);
        QVERIFY(m_env->takePosted().isEmpty());
    }

    // An autosave with no id merges into an earlier note only when all of these hold. The gap is
    // under 300 s. That note is not binned. The new text begins with the old text. The first lines
    // match exactly, case included. Pinning does not stop a merge.
    void autosaveMergesOnlyWhereNothingIsLost_data() {
        QTest::addColumn<double>("gapSeconds");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<bool>("binFirst");
        QTest::addColumn<bool>("pinFirst");
        QTest::addColumn<bool>("merged");

        const QString first = QStringLiteral("Groceries\nmilk");
        const QString longer = QStringLiteral("Groceries\nmilk\neggs #shop");
        QTest::newRow("120 s, extends") << 120.0 << first << longer << false << false << true;
        QTest::newRow("299 s, extends") << 299.0 << first << longer << false << false << true;
        // The window is strict: a gap of 299 s merges and one of 300 s does not.
        QTest::newRow("exactly 300 s") << 300.0 << first << longer << false << false << false;
        QTest::newRow("360 s") << 360.0 << first << longer << false << false << false;
        QTest::newRow("binned note") << 120.0 << first << longer << true << false << false;
        QTest::newRow("pinned note") << 120.0 << first << longer << false << true << true;
        // The first line is the same, but bread drops milk, so merging would lose text.
        QTest::newRow("same first line, not a prefix")
            << 120.0 << first << QStringLiteral("Groceries\nbread") << false << false << false;
        // A shorter text would cut off the end of the first note.
        QTest::newRow("shorter text")
            << 120.0 << first << QStringLiteral("Groceries\nmil") << false << false << false;
        QTest::newRow("first line differs in case")
            << 120.0 << first << QStringLiteral("groceries\nmilk\neggs") << false << false << false;
        QTest::newRow("first line longer")
            << 120.0 << first << QStringLiteral("Groceries list\nmilk") << false << false << false;
    }
    void autosaveMergesOnlyWhereNothingIsLost() {
        QFETCH(double, gapSeconds);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        QFETCH(bool, binFirst);
        QFETCH(bool, pinFirst);
        QFETCH(bool, merged);

        const Timestamp created = m_env->clock().now();
        // The first autosave without an id makes a new note; created was read just before so
        // createdAt can be checked against it.
        const auto firstId = m_store->autosaveToNotes(std::nullopt, firstText);
        QVERIFY(firstId);
        if (binFirst)
            m_store->softDelete(*firstId);
        if (pinFirst)
            m_store->togglePin(*firstId);
        const Note before = *m_store->note(*firstId);
        // The gap starts after any pin or bin, which also stamp the note.
        m_env->clock().advanceSeconds(gapSeconds);
        m_env->takePosted();

        const auto secondId = m_store->autosaveToNotes(std::nullopt, secondText);
        QVERIFY(secondId);
        // Whether the text is merged or added, exactly one notification is posted and the file
        // matches the list.
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        QCOMPARE(notesOnDisk(), m_store->notes());
        if (merged) {
            QCOMPARE(*secondId, *firstId);
            QCOMPARE(m_store->notes().size(), 1);
            const Note note = m_store->notes().at(0);
            QCOMPARE(note.text, secondText);
            QCOMPARE(note.createdAt, created);
            QCOMPARE(note.updatedAt, std::optional<Timestamp>(m_env->clock().now()));
            QCOMPARE(note.pinned, pinFirst);
            // The merged note's tags come from its new text, which holds only #shop.
            QCOMPARE(note.tags, QStringList{QStringLiteral("shop")});
        } else {
            QVERIFY(*secondId != *firstId);
            QCOMPARE(m_store->notes().size(), 2);
            // When nothing is merged, the first note is left exactly as it was and the new note is
            // added after it at index 1.
            QVERIFY(*m_store->note(*firstId) == before); // the first note lost nothing
            QCOMPARE(m_store->notes().at(1).text, secondText);
        }
    }

    void autosaveOfTheSameTextWithinTheWindowWritesNothing() {
        const auto id = m_store->autosaveToNotes(std::nullopt, QStringLiteral("Idea\nmore"));
        m_env->takePosted();
        m_env->clock().advanceSeconds(60);
        // The CRLF and the trailing line feed normalise to the stored text. Within the window the
        // same id comes back, with no write and no updatedAt.
        QCOMPARE(m_store->autosaveToNotes(std::nullopt, QStringLiteral("Idea\r\nmore\n")), id);
        QVERIFY(m_env->takePosted().isEmpty());
        QCOMPARE(m_store->notes().size(), 1);
        QVERIFY(!m_store->notes().at(0).updatedAt);
    }

    // Two notes with the same text both qualify; the extension goes into the one earlier in the
    // list, and the other is left as it was.
    void autosaveMergesIntoTheEarlierOfTwoTargets() {
        const auto first = m_store->save(QStringLiteral("Title\none"));
        const auto second = m_store->save(QStringLiteral("Title\none"));
        m_env->clock().advanceSeconds(10);
        QCOMPARE(m_store->autosaveToNotes(std::nullopt, QStringLiteral("Title\none two")), first);
        QCOMPARE(m_store->note(*second)->text, QStringLiteral("Title\none"));
    }

    void autosaveTakesTheFirstLineAtAnyLineBreak() {
        // U+2028 ends the first line just as a line feed would, so the second text keeps the same
        // first line and extends the first text.
        const auto id = m_store->autosaveToNotes(std::nullopt, QStringLiteral("Head \u2028tail"));
        m_env->clock().advanceSeconds(1);
        QCOMPARE(m_store->autosaveToNotes(std::nullopt, QStringLiteral("Head \u2028tail and more")), id);
        QCOMPARE(m_store->notes().size(), 1);
    }

    // Pin, delete, delete again and restore each stamp updatedAt with the advanced clock, and each
    // posts once, which makes the four at the end.
    void pinDeleteAndRestoreStampTheNote() {
        const auto id = m_store->save(QStringLiteral("note #t"));
        m_env->takePosted();

        m_env->clock().advanceSeconds(1);
        m_store->togglePin(*id);
        QVERIFY(m_store->note(*id)->pinned);
        QCOMPARE(m_store->note(*id)->updatedAt, std::optional<Timestamp>(m_env->clock().now()));

        m_env->clock().advanceSeconds(1);
        m_store->softDelete(*id);
        QCOMPARE(m_store->note(*id)->deletedAt, std::optional<Timestamp>(m_env->clock().now()));
        QCOMPARE(m_store->note(*id)->updatedAt, std::optional<Timestamp>(m_env->clock().now()));
        // Only binned notes are counted, so the count is 1 here and 0 after restore.
        QCOMPARE(m_store->recycleBinCount(), 1);

        m_env->clock().advanceSeconds(1);
        m_store->softDelete(*id); // again: both dates renewed
        QCOMPARE(m_store->note(*id)->deletedAt, std::optional<Timestamp>(m_env->clock().now()));

        m_env->clock().advanceSeconds(1);
        m_store->restore(*id);
        QVERIFY(!m_store->note(*id)->deletedAt);
        QCOMPARE(m_store->note(*id)->updatedAt, std::optional<Timestamp>(m_env->clock().now()));
        QCOMPARE(m_store->note(*id)->tags, QStringList{QStringLiteral("t")});
        QCOMPARE(m_store->recycleBinCount(), 0);
        QCOMPARE(m_env->takePosted().size(), 4);
        QCOMPARE(notesOnDisk(), m_store->notes());

        // Restoring a live note only renews updatedAt.
        const Note live = *m_store->note(*id);
        m_env->clock().advanceSeconds(1);
        m_store->restore(*id);
        // The expected note is the live note with only updatedAt changed, so any other field that
        // changes fails the comparison.
        Note expected = live;
        expected.updatedAt = m_env->clock().now();
        QVERIFY(*m_store->note(*id) == expected);
    }

    void emptyRecycleBinKeepsTheOrderAndAlwaysWrites() {
        const auto a = m_store->save(QStringLiteral("a"));
        const auto b = m_store->save(QStringLiteral("b"));
        const auto c = m_store->save(QStringLiteral("c"));
        const auto d = m_store->save(QStringLiteral("d"));
        m_store->softDelete(*b);
        m_store->softDelete(*d);
        m_env->takePosted();
        // Emptying removes the binned b and d and leaves a and c in their order.
        m_store->emptyRecycleBin();
        QCOMPARE(m_store->notes().size(), 2);
        QCOMPARE(m_store->notes().at(0).id, *a);
        QCOMPARE(m_store->notes().at(1).id, *c);
        QCOMPARE(notesOnDisk(), m_store->notes());
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});

        m_store->emptyRecycleBin(); // nothing binned: still written and announced
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});

        // Changes after removals still land on the right notes in the file.
        m_store->update(*c, QStringLiteral("c changed"));
        QCOMPARE(notesOnDisk(), m_store->notes());
    }

    // A change of one note names it first, so a list can update that note alone; a change of many
    // notes at once names none.
    void aChangeOfOneNoteNamesIt() {
        QList<QUuid> named;
        int changes = 0;
        // Inside the handler the note must already hold its change, and the notesChanged count
        // must still equal the names seen so far. This shows that noteChanged comes before its
        // notesChanged.
        connect(m_store.get(), &NoteStore::noteChanged, this, [&](const QUuid& id) {
            QCOMPARE(m_store->note(id).has_value(), true); // already changed when named
            QCOMPARE(changes, int(named.size()));          // before its notesChanged
            named.append(id);
        });
        connect(m_store.get(), &NoteStore::notesChanged, this, [&] { ++changes; });
        const QUuid a = *m_store->save(QStringLiteral("a"));
        const QUuid b = *m_store->autosaveToNotes(std::nullopt, QStringLiteral("b"));
        m_store->update(a, QStringLiteral("a changed"));
        m_store->update(a, QStringLiteral("a changed")); // the same text: no change at all
        m_store->togglePin(b);
        m_store->softDelete(a);
        m_store->restore(a);
        // Traced: save names a, autosave names b, the first update names a, the second update does
        // nothing, pin names b, delete names a, restore names a. That gives six names and six
        // notesChanged.
        QCOMPARE(named, (QList<QUuid>{a, b, a, b, a, a}));
        QCOMPARE(changes, 6);

        m_store->softDelete(b);
        named.clear();
        // Binning b adds the seventh notesChanged with a name. Emptying adds the eighth with none,
        // because many notes may go at once.
        m_store->emptyRecycleBin();
        QCOMPARE(named, QList<QUuid>());
        QCOMPARE(changes, 8);
    }

    // Whatever the mix of changes, the file ends up holding exactly the list, byte for byte, though
    // the store hands the writer only the notes that changed.
    void fileAlwaysMatchesTheList_data() {
        QTest::addColumn<int>("loadedNotes");
        QTest::newRow("starting empty") << 0;
        QTest::newRow("starting from a stored list") << 30;
    }
    void fileAlwaysMatchesTheList() {
        QFETCH(int, loadedNotes);
        // Thirty notes are saved and the store is rebuilt, so the later writes start from a list
        // loaded from the file.
        if (loadedNotes > 0) {
            for (int i = 0; i < loadedNotes; ++i)
                m_store->save(QStringLiteral("stored %1 #s").arg(i));
            m_store.reset();
            m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
            QCOMPARE(m_store->notes().size(), loadedNotes);
        }
        // A fixed seed makes the 400 rounds the same on every run.
        QRandomGenerator random(99);
        const QStringList texts = {"a", "b #x", "c\nd", "a/b", "e \"q\" #y", "😀 #z"};
        for (int round = 0; round < 400; ++round) {
            // Gaps of 0 to 399 s put autosaves sometimes inside the 300 s window and sometimes
            // outside it.
            m_env->clock().advanceSeconds(random.bounded(400));
            const QList<Note>& notes = m_store->notes();
            // Picks an id from the list, or a fresh unknown id when the list is empty.
            const auto anyId = [&]() -> QUuid {
                return notes.isEmpty() ? QUuid::createUuid() : notes.at(random.bounded(notes.size())).id;
            };
            // Six texts and three digits give 18 texts, so updates and autosaves often meet the
            // same text again.
            const QString text = texts.at(random.bounded(texts.size())) + QString::number(random.bounded(3));
            // One of eight operations is picked each round; case 7 empties the bin only one time
            // in four.
            switch (random.bounded(8)) {
            case 0:
                m_store->save(text);
                break;
            case 1:
                m_store->update(anyId(), text);
                break;
            case 2:
                m_store->autosaveToNotes(std::nullopt, text);
                break;
            case 3:
                m_store->autosaveToNotes(anyId(), text);
                break;
            case 4:
                m_store->togglePin(anyId());
                break;
            case 5:
                m_store->softDelete(anyId());
                break;
            case 6:
                m_store->restore(anyId());
                break;
            case 7:
                if (random.bounded(4) == 0)
                    m_store->emptyRecycleBin();
                break;
            }
            // In about one round in three, both the file and the mirror must equal the encoded
            // list.
            if (random.bounded(3) == 0) {
                m_store->waitUntilWritten();
                QCOMPARE(readFile(notesFilePath()), NotesFormat::encode(m_store->notes()));
                QCOMPARE(readFile(mirrorPath()), NotesFormat::encode(m_store->notes()));
            }
        }
        // More than five notes must be left at the end, so the file checks covered a list of some
        // length.
        QVERIFY(m_store->notes().size() > 5);
    }

    // The writer is handed the changed notes, never the list itself, so changing a long list does
    // not copy it while an earlier write is still on its way.
    void aChangeDoesNotCopyTheList() {
        QList<QUuid> ids;
        for (int i = 0; i < 50; ++i)
            ids.append(*m_store->save(QStringLiteral("note %1").arg(i)));
        m_store->waitUntilWritten();
        // If anything still shared the list's buffer, the next change would detach it to a new
        // block under Qt's implicit sharing. An unchanged address after each change shows that no
        // copy is held.
        const Note* const items = m_store->notes().constData();
        for (int round = 0; round < 20; ++round) {
            const QUuid id = ids.at(round % ids.size());
            QVERIFY(m_store->update(id, QStringLiteral("edited %1").arg(round)));
            m_store->togglePin(id);
            m_store->softDelete(id);
            m_store->restore(id);
            QCOMPARE(m_store->notes().constData(), items);
        }
        m_store->waitUntilWritten();
        QCOMPARE(notesOnDisk(), m_store->notes());
    }

    // A list read from the file has room for the notes of a session: the first note added after
    // loading does not move the whole list to a larger block.
    void aNoteAddedAfterLoadingDoesNotMoveTheList() {
        for (int i = 0; i < 50; ++i)
            m_store->save(QStringLiteral("note %1").arg(i));
        m_store.reset();
        // The reopened store reads the 50 notes from the file.
        NoteStore reopened(m_env->noteStoreSeams());
        reopened.waitUntilWritten();
        const Note* const items = reopened.notes().constData();
        // Ten more saves must fit within this capacity, and the address must stay the same too.
        const qsizetype capacity = reopened.notes().capacity();
        for (int i = 0; i < 10; ++i) {
            reopened.save(QStringLiteral("added %1").arg(i));
            reopened.waitUntilWritten();
        }
        QCOMPARE(reopened.notes().size(), 60);
        QCOMPARE(reopened.notes().capacity(), capacity); // never grown (a realloc may keep the address)
        QCOMPARE(reopened.notes().constData(), items);
    }

    void notesSurviveARestart() {
        // The text holds a link, a tag and a pin; all of them must come back unchanged after
        // reopening.
        const auto id = m_store->save(QStringLiteral("keep me https://x.org/p #k"));
        m_store->togglePin(*id);
        const QList<Note> before = m_store->notes();
        m_store.reset();
        NoteStore reopened(m_env->noteStoreSeams());
        QCOMPARE(reopened.notes(), before);
        // The two notifications come from the save and the pin before the reset; loading added
        // none.
        QVERIFY(m_env->takePosted().size() == 2); // loading announced nothing
    }

    void draftSurvivesARestartExactly_data() {
        QTest::addColumn<QString>("draft");
        QTest::newRow("plain") << QStringLiteral("hello");
        QTest::newRow("untrimmed with line breaks")
            << QStringLiteral("  first line\r\n\tsecond, third; and \"quotes\" \\ back\n\n  ");
        QTest::newRow("commas") << QStringLiteral("a, b, c");
        // Text that looks like QSettings variant syntax and ini markup must come back verbatim,
        // since the draft is kept in its own file.
        QTest::newRow("looks like a variant") << QStringLiteral("@Variant(x) @@ = [ini] #x ;y");
        QTest::newRow("unicode") << QStringLiteral("😀 café \u2028 ✓");
        QTest::newRow("number") << QStringLiteral("007");
        QTest::newRow("boolean") << QStringLiteral("true");
        QTest::newRow("empty") << QString();
    }
    void draftSurvivesARestartExactly() {
        QFETCH(QString, draft);
        QSignalSpy changed(m_store.get(), &NoteStore::currentDraftChanged);
        m_store->setCurrentDraft(draft);
        // Setting an empty draft on a store whose draft is already empty emits nothing.
        QCOMPARE(changed.size(), draft.isEmpty() ? 0 : 1);
        // Storing the draft posts no notesUpdated.
        m_store->autosaveDraft();
        QVERIFY(m_env->takePosted().isEmpty());
        m_store.reset();

        // reopenDefaults gives settings read again from storage, so the draft must come from what
        // was stored and not from memory.
        const std::unique_ptr<Defaults> reopened = m_env->reopenDefaults();
        NoteStore::Dependencies dependencies = m_env->noteStoreSeams();
        // The store is built from the reopened settings plus the environment's center, clock,
        // folder picker and file manager.
        NoteStore store({*reopened, dependencies.center, dependencies.clock, dependencies.folderPicker,
                         dependencies.fileManager});
        QCOMPARE(store.currentDraft(), draft);
        // In its own file, never in the settings.
        QVERIFY(QFile::exists(NoteStore::draftFilePath()));
        QVERIFY(!reopened->containsStored(QString::fromLatin1(SettingsKey::currentDraft)));
    }

    void draftIsOnlyStoredWhenAsked() {
        // Without autosaveDraft the draft typed is gone after a restart.
        m_store->setCurrentDraft(QStringLiteral("typed"));
        m_store.reset();
        QCOMPARE(NoteStore(m_env->noteStoreSeams()).currentDraft(), QString());
    }

    void clearDraftForgetsTheStoredCopy() {
        m_store->setCurrentDraft(QStringLiteral("typed"));
        m_store->autosaveDraft();
        QSignalSpy changed(m_store.get(), &NoteStore::currentDraftChanged);
        // clearDraft empties the draft, emits once, leaves no draft key in the settings, and
        // leaves nothing for the next start to load.
        m_store->clearDraft();
        QCOMPARE(m_store->currentDraft(), QString());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_env->defaults().containsStored(QString::fromLatin1(SettingsKey::currentDraft)));
        m_store.reset();
        QCOMPARE(NoteStore(m_env->noteStoreSeams()).currentDraft(), QString());
    }

    void notesFolderComesFromTheSettings() {
        QCOMPARE(m_store->notesDirectoryPath(),
                 QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes")));
        m_store.reset();

        // An empty storage path in the settings falls back to the default folder.
        m_env->defaults().setValue(SettingsKey::notesStoragePath, QString());
        QCOMPARE(NoteStore(m_env->noteStoreSeams()).notesDirectoryPath(),
                 QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes")));

        const QString chosen = m_env->path(QStringLiteral("elsewhere/BrimwellNotes"));
        // The parent folder is made first. The store then makes the chosen folder with an
        // Attachments folder inside it.
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("elsewhere")))); // the drive is there
        m_env->defaults().setValue(SettingsKey::notesStoragePath, chosen);
        NoteStore store(m_env->noteStoreSeams());
        QCOMPARE(store.notesDirectoryPath(), chosen);
        QVERIFY(QFileInfo(chosen + QStringLiteral("/Attachments")).isDir());
        store.save(QStringLiteral("there"));
        store.waitUntilWritten();
        // The notes file goes into the chosen folder and not the default one.
        QVERIFY(QFile::exists(chosen + QStringLiteral("/notes.json")));
    }

    void aFailedWriteKeepsTheChangeInMemory() {
        const auto id = m_store->save(QStringLiteral("first"));
        m_store->waitUntilWritten();
        const QByteArray written = readFile(notesFilePath());
        // A folder in the file's place makes every write fail, whoever runs the test.
        QVERIFY(QFile::remove(notesFilePath()));
        QVERIFY(QDir().mkpath(notesFilePath()));
        // The mirror is removed, so the copy found later can only come from the write after the
        // failure.
        QVERIFY(QFile::remove(mirrorPath()));
        m_env->takePosted();
        QVERIFY(m_store->update(*id, QStringLiteral("second")));
        QCOMPARE(m_store->note(*id)->text, QStringLiteral("second"));
        // The failed write is not reported: the change is kept in memory and announced as usual.
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        m_store->waitUntilWritten();
        // A folder still stands in the file's place, so the write there failed.
        QVERIFY(QFileInfo(notesFilePath()).isDir());
        // The mirror holds the change the file could not take, for the next start to take back.
        const QList<Note> mirrored = NotesFormat::decode(readFile(mirrorPath())).notes;
        QCOMPARE(mirrored.size(), 1);
        QCOMPARE(mirrored.at(0).text, QStringLiteral("second"));
        // The first write had succeeded before the file was replaced.
        QVERIFY(!written.isEmpty());
    }

private:
    // Waits for pending writes, then decodes the main notes file into a list to compare with the
    // store's.
    QList<Note> notesOnDisk() {
        m_store->waitUntilWritten();
        return NotesFormat::decode(readFile(notesFilePath())).notes;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
};

QTEST_GUILESS_MAIN(NoteStoreTest)
#include "tst_NoteStore.moc"
