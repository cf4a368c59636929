#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFile.h"
#include "Platform/SettingsKeys.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <thread>

class DraftControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void burstOfTypingStoresOnceAndCommitsOnce();
    void commitAdoptsTheNewNotesId();
    void replacingTheDraftCommitsTypedTextFirst_data();
    void replacingTheDraftCommitsTypedTextFirst();
    void openingTheNoteJustEditedKeepsTheEdit();
    void saveMakesOneNoteAndCancelsTheSameCommit_data();
    void saveMakesOneNoteAndCancelsTheSameCommit();
    void saveOfEmptyDraftDoesNothing();
    void saveThenTypingUpdatesTheSavedNote();
    void draftOfBinnedOrPurgedNoteBecomesNewNote_data();
    void draftOfBinnedOrPurgedNoteBecomesNewNote();
    void openedNoteDeletedMeanwhileIsNotRevived_data();
    void openedNoteDeletedMeanwhileIsNotRevived();
    void draftLeftByEndedProcessIsCommitted_data();
    void draftLeftByEndedProcessIsCommitted();
    void purgedNoteStaysGoneAfterRelaunch_data();
    void purgedNoteStaysGoneAfterRelaunch();
    void typedWordsOfAPurgedNoteSurviveAKill();
    void staleCommitDoesNotRebindEditingNote();
    void carriageReturnLineFeedsLeaveTheDraft_data();
    void carriageReturnLineFeedsLeaveTheDraft();
    void autosaveNoticeComesOnceAfterTrackingStarted();
    void finishPendingWorkCommitsAndStores();
    void draftIsStoredFromAnotherThread();
    void storingFromAnotherThreadKeepsTheSettingsWritersChange();
    void uncommittedMarkStaysUntilTheNoteIsOnDisk_data();
    void uncommittedMarkStaysUntilTheNoteIsOnDisk();
    void aStoredDraftWhoseNoteIsNotInTheFileComesBack_data();
    void aStoredDraftWhoseNoteIsNotInTheFileComesBack();
    void aLeftOverDraftWaitsForTheListWithoutHoldingUpTheLaunch_data();
    void aLeftOverDraftWaitsForTheListWithoutHoldingUpTheLaunch();

private:
    void type(const QString& text) { m_store->setCurrentDraft(text); }
    QList<Note> liveNotes() const;
    QStringList sortedTexts() const;
    void relaunch();
    QString storedDraft() const { return m_store ? m_store->storedDraft() : readDraftFile(); }
    static QString readDraftFile() { return QString::fromUtf8(readFile(NoteStore::draftFilePath())); }
    QString editingId() const { return m_env->defaults().stringValue(SettingsKey::editingNoteId); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DraftController> m_draft;
};

void DraftControllerTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
}

void DraftControllerTest::cleanup() {
    m_draft.reset();
    m_store.reset();
    m_env.reset();
}

QList<Note> DraftControllerTest::liveNotes() const {
    QList<Note> live;
    for (const Note& note : m_store->notes()) {
        if (note.isLive())
            live.append(note);
    }
    return live;
}

void DraftControllerTest::burstOfTypingStoresOnceAndCommitsOnce() {
    int stores = 0;
    connect(m_store.get(), &NoteStore::draftStored, this, [&] { ++stores; });
    m_env->takePosted();

    type(QStringLiteral("a"));
    m_env->clock().advance(200);
    type(QStringLiteral("ab"));
    m_env->clock().advance(200);
    type(QStringLiteral("abc"));

    m_env->clock().advance(499);
    QCOMPARE(stores, 0);
    m_env->clock().advance(1);
    QCOMPARE(stores, 1);
    QCOMPARE(storedDraft(), QStringLiteral("abc"));

    m_env->clock().advance(1499);
    QVERIFY(m_store->notes().isEmpty());
    m_env->clock().advance(1);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("abc"));
    QCOMPARE(m_env->takePosted().count(QString::fromLatin1(NotificationName::notesUpdated)), 1);

    m_env->clock().advance(10000);
    QCOMPARE(stores, 1);
    QCOMPARE(m_store->notes().size(), 1);
}

void DraftControllerTest::commitAdoptsTheNewNotesId() {
    type(QStringLiteral("first #idea"));
    m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(editingId(), JsonFile::uuidString(m_store->notes().first().id));
    QCOMPARE(m_store->notes().first().tags, QStringList{QStringLiteral("idea")});

    type(QStringLiteral("first #idea, grown"));
    m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("first #idea, grown"));
}

void DraftControllerTest::replacingTheDraftCommitsTypedTextFirst_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("toolbar New Note") << QStringLiteral("toolbar");
    QTest::newRow("New Note from menu, tray or notification") << QStringLiteral("forget");
    QTest::newRow("opening another note") << QStringLiteral("open");
}

// New Note (from any source) or opening a note 1 s after typing keeps the typed text as a note.
void DraftControllerTest::replacingTheDraftCommitsTypedTextFirst() {
    QFETCH(QString, path);
    const QUuid otherId = *m_store->save(QStringLiteral("an older note"));
    m_env->clock().advanceSeconds(400); // out of the merge window

    type(QStringLiteral("typed just now"));
    m_env->clock().advanceSeconds(1.0);
    if (path == QLatin1String("toolbar"))
        m_draft->startNewNote();
    else if (path == QLatin1String("forget"))
        m_draft->startNewNoteForgettingDraft();
    else
        m_draft->openNote(*m_store->note(otherId));

    QCOMPARE(liveNotes().size(), 2);
    QCOMPARE(liveNotes().last().text, QStringLiteral("typed just now"));
    if (path == QLatin1String("open")) {
        QCOMPARE(m_draft->draft(), QStringLiteral("an older note"));
        QCOMPARE(editingId(), JsonFile::uuidString(otherId));
    } else {
        QCOMPARE(m_draft->draft(), QString());
        QCOMPARE(editingId(), QString());
    }

    m_env->clock().advanceSeconds(5.0);
    QCOMPARE(liveNotes().size(), 2);
    QCOMPARE(liveNotes().last().text, QStringLiteral("typed just now"));
    QCOMPARE(m_store->note(otherId)->text, QStringLiteral("an older note"));
    if (path == QLatin1String("forget"))
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::editingNoteId));
}

void DraftControllerTest::openingTheNoteJustEditedKeepsTheEdit() {
    const Note original = *m_store->note(*m_store->save(QStringLiteral("shopping")));
    m_draft->openNote(original);
    m_env->clock().advanceSeconds(3.0);
    type(QStringLiteral("shopping: milk"));
    m_env->clock().advanceSeconds(0.5);

    // The list still holds the copy taken before the edit.
    m_draft->openNote(original);
    QCOMPARE(m_draft->draft(), QStringLiteral("shopping: milk"));
    m_env->clock().advanceSeconds(3.0);
    QCOMPARE(m_store->note(original.id)->text, QStringLiteral("shopping: milk"));
}

void DraftControllerTest::saveMakesOneNoteAndCancelsTheSameCommit_data() {
    QTest::addColumn<bool>("similarOlderNote");
    QTest::newRow("alone") << false;
    QTest::newRow("beside a recent note with the same first line") << true;
}

void DraftControllerTest::saveMakesOneNoteAndCancelsTheSameCommit() {
    QFETCH(bool, similarOlderNote);
    std::optional<QUuid> olderId;
    if (similarOlderNote)
        olderId = m_store->save(QStringLiteral("Groceries"));

    QSignalSpy saved(m_draft.get(), &DraftController::saved);
    type(QStringLiteral("Groceries\neggs"));
    m_env->clock().advanceSeconds(0.3);
    QVERIFY(m_draft->save());
    QCOMPARE(saved.count(), 1);

    const int expected = similarOlderNote ? 2 : 1;
    QCOMPARE(m_store->notes().size(), expected);
    const Note savedNote = m_store->notes().last();
    QCOMPARE(savedNote.text, QStringLiteral("Groceries\neggs"));
    QCOMPARE(editingId(), JsonFile::uuidString(savedNote.id));

    m_env->clock().advanceSeconds(3.0);
    QCOMPARE(m_store->notes().size(), expected);
    QCOMPARE(editingId(), JsonFile::uuidString(savedNote.id));
    if (olderId)
        QCOMPARE(m_store->note(*olderId)->text, QStringLiteral("Groceries"));
}

void DraftControllerTest::saveOfEmptyDraftDoesNothing() {
    QSignalSpy saved(m_draft.get(), &DraftController::saved);
    type(QStringLiteral("  \n "));
    QVERIFY(!m_draft->save());
    QCOMPARE(saved.count(), 0);
    QVERIFY(m_store->notes().isEmpty());
    QCOMPARE(editingId(), QString());
}

void DraftControllerTest::saveThenTypingUpdatesTheSavedNote() {
    type(QStringLiteral("plan"));
    QVERIFY(m_draft->save());
    QVERIFY(m_draft->save()); // unchanged: saved again, still one note
    type(QStringLiteral("plan B"));
    m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("plan B"));
}

void DraftControllerTest::draftOfBinnedOrPurgedNoteBecomesNewNote_data() {
    QTest::addColumn<bool>("purged");
    QTest::addColumn<bool>("bySave");
    QTest::newRow("binned, commit") << false << false;
    QTest::newRow("binned, Ctrl+Return") << false << true;
    QTest::newRow("purged, commit") << true << false;
    QTest::newRow("purged, Ctrl+Return") << true << true;
}

void DraftControllerTest::draftOfBinnedOrPurgedNoteBecomesNewNote() {
    QFETCH(bool, purged);
    QFETCH(bool, bySave);
    const QUuid oldId = *m_store->save(QStringLiteral("old text"));
    m_draft->openNote(*m_store->note(oldId));
    m_env->clock().advanceSeconds(3.0);

    m_store->softDelete(oldId);
    if (purged)
        m_store->emptyRecycleBin();

    QSignalSpy saved(m_draft.get(), &DraftController::saved);
    type(QStringLiteral("old text, and more"));
    if (bySave)
        QVERIFY(m_draft->save());
    m_env->clock().advanceSeconds(3.0);
    QCOMPARE(saved.count(), bySave ? 1 : 0);

    QCOMPARE(liveNotes().size(), 1);
    const Note kept = liveNotes().first();
    QCOMPARE(kept.text, QStringLiteral("old text, and more"));
    QVERIFY(kept.id != oldId);
    QCOMPARE(editingId(), JsonFile::uuidString(kept.id));
    if (!purged)
        QCOMPARE(m_store->note(oldId)->text, QStringLiteral("old text"));
    else
        QVERIFY(!m_store->note(oldId));
}

void DraftControllerTest::openedNoteDeletedMeanwhileIsNotRevived_data() {
    QTest::addColumn<bool>("purged");
    QTest::newRow("binned") << false;
    QTest::newRow("purged") << true;
}

// Opening a note and then deleting it, without typing, leaves nothing to keep.
void DraftControllerTest::openedNoteDeletedMeanwhileIsNotRevived() {
    QFETCH(bool, purged);
    const QUuid id = *m_store->save(QStringLiteral("to be thrown away"));
    m_draft->openNote(*m_store->note(id));
    m_store->softDelete(id);
    if (purged)
        m_store->emptyRecycleBin();
    m_draft->startNewNote();
    m_env->clock().advanceSeconds(3.0);
    QVERIFY(liveNotes().isEmpty());
}

QStringList DraftControllerTest::sortedTexts() const {
    QStringList texts;
    for (const Note& note : m_store->notes())
        texts.append(note.text);
    texts.sort();
    return texts;
}

// The process goes as a kill would leave it (its writes on disk), and the next one starts.
void DraftControllerTest::relaunch() {
    m_draft.reset();
    m_store.reset();
    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
}

void DraftControllerTest::draftLeftByEndedProcessIsCommitted_data() {
    QTest::addColumn<bool>("newNoteAtLaunch");
    QTest::newRow("commit after 2 s") << false;
    QTest::newRow("new note at launch") << true;
}

// A process ended (killed) after storing the draft but before committing it: the next one keeps
// the words.
void DraftControllerTest::draftLeftByEndedProcessIsCommitted() {
    QFETCH(bool, newNoteAtLaunch);
    type(QStringLiteral("typed before the crash"));
    m_env->clock().advanceSeconds(0.5);
    m_draft.reset();
    m_store.reset();
    QCOMPARE(readDraftFile(), QStringLiteral("typed before the crash"));

    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    QVERIFY(m_store->notes().isEmpty());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    if (newNoteAtLaunch)
        m_draft->startNewNoteForgettingDraft();
    else
        m_env->clock().advanceSeconds(2.0);
    QTRY_COMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("typed before the crash"));

    // Committed already: the next restart writes nothing new.
    m_draft->finishPendingWork();
    m_draft.reset();
    m_store.reset(); // its last write is on disk before the next process reads the file
    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    m_env->clock().advanceSeconds(3.0);
    QCOMPARE(m_store->notes().size(), 1);
}

void DraftControllerTest::purgedNoteStaysGoneAfterRelaunch_data() {
    QTest::addColumn<QString>("typed"); // empty: nothing typed after opening
    QTest::addColumn<bool>("killed");   // the process ended without its quit steps
    QTest::addColumn<QStringList>("afterRelaunch");
    QTest::newRow("opened only, quit") << QString() << false << QStringList{};
    QTest::newRow("opened only, killed") << QString() << true << QStringList{};
    // Words typed and committed went into the binned note; emptying the bin took them with it.
    QTest::newRow("typed and committed") << QStringLiteral("note text, edited") << false << QStringList{};
}

// Open a note, bin it, empty the bin, quit, relaunch: the purged note's text neither stays in the
// stored draft nor comes back.
void DraftControllerTest::purgedNoteStaysGoneAfterRelaunch() {
    QFETCH(QString, typed);
    QFETCH(bool, killed);
    QFETCH(QStringList, afterRelaunch);

    const QUuid id = *m_store->save(QStringLiteral("note text"));
    m_env->clock().advanceSeconds(10.0);
    m_draft->openNote(*m_store->note(id));
    if (!typed.isEmpty())
        type(typed);
    m_env->clock().advanceSeconds(3.0);
    m_store->softDelete(id);
    // The settings page finishes the draft's pending work when it opens, then empties the bin.
    m_draft->finishPendingWork();
    m_store->emptyRecycleBin();
    QVERIFY(m_store->notes().isEmpty());

    // Emptying the bin took the note's text out of the stored draft at once.
    QVERIFY(!storedDraft().contains(QStringLiteral("note text")));
    if (!killed)
        m_draft->finishPendingWork();
    m_draft.reset();
    m_store.reset();
    QVERIFY(!storedDraft().contains(QStringLiteral("note text")));

    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    m_env->clock().advanceSeconds(3.0);
    QTRY_COMPARE(sortedTexts(), afterRelaunch);
    m_draft->startNewNoteForgettingDraft();
    QVERIFY(m_store->notes().isEmpty());
}

// Words typed into the draft of a purged note and never committed are still kept by the next launch.
void DraftControllerTest::typedWordsOfAPurgedNoteSurviveAKill() {
    const QUuid id = *m_store->save(QStringLiteral("note text"));
    m_draft->openNote(*m_store->note(id));
    m_env->clock().advanceSeconds(3.0);
    m_store->softDelete(id);
    m_store->emptyRecycleBin();
    type(QStringLiteral("note text and new words"));
    m_env->clock().advanceSeconds(0.5); // stored, not yet committed
    m_draft.reset();
    m_store.reset();

    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    m_env->clock().advanceSeconds(3.0);
    QTRY_COMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("note text and new words"));
    QVERIFY(m_store->notes().first().id != id);
}

void DraftControllerTest::staleCommitDoesNotRebindEditingNote() {
    type(QStringLiteral("pending words"));
    // Another writer binds the editor to another note before the commit runs.
    const QString other = JsonFile::uuidString(QUuid::createUuid());
    m_env->defaults().setValue(SettingsKey::editingNoteId, other);
    m_env->clock().advanceSeconds(2.0);

    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("pending words"));
    QCOMPARE(editingId(), other);
}

void DraftControllerTest::carriageReturnLineFeedsLeaveTheDraft_data() {
    QTest::addColumn<bool>("viaOpenNote");
    QTest::newRow("typed or inserted") << false;
    QTest::newRow("loaded with a note") << true;
}

void DraftControllerTest::carriageReturnLineFeedsLeaveTheDraft() {
    QFETCH(bool, viaOpenNote);
    const QString withCrLf = QStringLiteral("one\r\ntwo\r\n\r\nthree");
    if (viaOpenNote) {
        const QUuid id = *m_store->save(withCrLf); // saving keeps the pairs
        m_draft->openNote(*m_store->note(id));
    } else {
        type(withCrLf);
    }
    QCOMPARE(m_draft->draft(), QStringLiteral("one\ntwo\n\nthree"));
    m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("one\ntwo\n\nthree"));
    QCOMPARE(storedDraft(), QStringLiteral("one\ntwo\n\nthree"));
}

void DraftControllerTest::autosaveNoticeComesOnceAfterTrackingStarted() {
    QSignalSpy notice(m_draft.get(), &DraftController::autosaveNoticeRequested);
    m_draft->resetTracking();
    type(QStringLiteral("a"));
    QCOMPARE(notice.count(), 0); // the first change only starts tracking
    type(QString());
    QCOMPARE(notice.count(), 0); // an empty draft shows nothing
    type(QStringLiteral(" "));
    QCOMPARE(notice.count(), 1);
    QVERIFY(m_env->defaults().boolValue(SettingsKey::hasSeenAutosaveToast));
    type(QStringLiteral(" b"));
    m_draft->resetTracking();
    type(QStringLiteral("c"));
    type(QStringLiteral("cd"));
    QCOMPARE(notice.count(), 1);
}

void DraftControllerTest::finishPendingWorkCommitsAndStores() {
    type(QStringLiteral("quitting soon"));
    m_draft->finishPendingWork();
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(storedDraft(), QStringLiteral("quitting soon"));
    QVERIFY(!m_draft->isCommitPending());
    QVERIFY(!m_draft->isStorePending());
}

namespace {

QString notesPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes/notes.json"));
}

// Holds the writes of "notes.json" back, with their bytes written and not yet synced, until
// released; going, it lets them through.
class HeldNotesWrites {
public:
    HeldNotesWrites() {
        // The gate outlives this object for a writer still leaving it.
        AtomicFileWrite::setFault([gate = m_gate](AtomicFileWrite::Step step, const QString& path) {
            if (step == AtomicFileWrite::Step::Sync && path == notesPath())
                gate->acquire();
            return 0;
        });
    }
    ~HeldNotesWrites() { release(); }
    void release() {
        AtomicFileWrite::setFault({});
        m_gate->release(1000);
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace

void DraftControllerTest::uncommittedMarkStaysUntilTheNoteIsOnDisk_data() {
    QTest::addColumn<bool>("bySave");
    QTest::newRow("Ctrl+Return") << true;
    QTest::newRow("commit 2 s after the last key") << false;
}

// A process killed after the commit but before the writer had the note on disk leaves the words
// marked uncommitted in the stored draft, and only the writer's report clears the mark.
void DraftControllerTest::uncommittedMarkStaysUntilTheNoteIsOnDisk() {
    QFETCH(bool, bySave);
    HeldNotesWrites held;
    type(QStringLiteral("words typed just before the end"));
    if (bySave)
        QVERIFY(m_draft->save());
    else
        m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    const QString id = JsonFile::uuidString(m_store->notes().first().id);
    QCOMPARE(editingId(), id);

    // What a kill now leaves on disk: the note is not in the file, the stored draft says so.
    auto onDisk = m_env->reopenDefaults();
    QVERIFY(!readFile(notesPath()).contains("words typed just before the end"));
    QTRY_COMPARE(readDraftFile(), QStringLiteral("words typed just before the end"));
    // A draft stored without the mark counts as uncommitted.
    QCOMPARE(onDisk->boolValue(SettingsKey::currentDraftUncommitted, true), true);
    QCoreApplication::processEvents();
    QCOMPARE(m_env->defaults().boolValue(SettingsKey::currentDraftUncommitted, true), true);

    held.release();
    QTRY_VERIFY(readFile(notesPath()).contains("words typed just before the end"));
    QTRY_COMPARE(m_env->defaults().boolValue(SettingsKey::currentDraftUncommitted, true), false);
    QCOMPARE(m_env->reopenDefaults()->boolValue(SettingsKey::currentDraftUncommitted, true), false);
}

void DraftControllerTest::aStoredDraftWhoseNoteIsNotInTheFileComesBack_data() {
    QTest::addColumn<bool>("newNoteAtLaunch");
    QTest::newRow("commit after 2 s") << false;
    QTest::newRow("new note at launch") << true;
}

// An earlier process saved the words as a note, stored the draft as committed and ended before
// the note reached the file: the next launch keeps the words as a note.
void DraftControllerTest::aStoredDraftWhoseNoteIsNotInTheFileComesBack() {
    QFETCH(bool, newNoteAtLaunch);
    m_draft.reset();
    m_store.reset();
    m_env->defaults().setValue(SettingsKey::currentDraft, QStringLiteral("saved, never written"));
    m_env->defaults().setValue(SettingsKey::currentDraftUncommitted, false);
    m_env->defaults().setValue(SettingsKey::editingNoteId, JsonFile::uuidString(QUuid::createUuid()));

    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    if (newNoteAtLaunch)
        m_draft->startNewNoteForgettingDraft();
    else
        m_env->clock().advanceSeconds(2.0);
    QTRY_COMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("saved, never written"));
}

namespace {

// Holds the workers the note list is read on, as a long list on a busy machine holds them, until
// released.
class HeldListRead {
public:
    HeldListRead() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([gate = m_gate] { gate->acquire(); });
    }
    ~HeldListRead() {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    void release() { m_gate->release(std::exchange(m_held, 0)); }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    int m_threads;
    int m_held = 1;
};

} // namespace

void DraftControllerTest::aLeftOverDraftWaitsForTheListWithoutHoldingUpTheLaunch_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("notes");
    const QString leftOver = QStringLiteral("left behind");
    QTest::newRow("left alone") << QString() << QStringList{leftOver};
    QTest::newRow("new note typed") << QStringLiteral("new")
                                    << QStringList{leftOver, QStringLiteral("typed since")};
    QTest::newRow("edited") << QStringLiteral("edit") << QStringList{QStringLiteral("left behind, and more")};
    QTest::newRow("saved") << QStringLiteral("save") << QStringList{leftOver};
    QTest::newRow("quit before the read")
        << QStringLiteral("quit") << QStringList{leftOver, QStringLiteral("typed since")};
    QTest::newRow("quit before the read, nothing typed since")
        << QStringLiteral("quit empty") << QStringList{leftOver};
}

// A process ended with words in the draft not yet in a note; the next launch commits them once the
// list is read, and neither waits for the read (a long list takes seconds on a busy machine) nor
// loses or doubles a word typed meanwhile.
void DraftControllerTest::aLeftOverDraftWaitsForTheListWithoutHoldingUpTheLaunch() {
    QFETCH(QString, then);
    QFETCH(QStringList, notes);
    type(QStringLiteral("left behind"));
    m_env->clock().advanceSeconds(0.5);
    auto held = std::make_unique<HeldListRead>();
    relaunch();
    m_env->clock().advanceSeconds(2.0); // the commit's time: it waits, the thread goes on
    QVERIFY(!m_store->isLoaded());

    if (then == QLatin1String("new") || then == QLatin1String("quit")) {
        m_draft->startNewNoteForgettingDraft();
        type(QStringLiteral("typed since"));
        m_env->clock().advanceSeconds(0.5);
        // Stored after the draft left behind, which is not replaced before it is in its note.
        QTRY_COMPARE(readDraftFile(), QStringLiteral("left behind\n\ntyped since"));
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::currentDraftUncommitted, true), true);
    } else if (then == QLatin1String("quit empty")) {
        m_draft->startNewNoteForgettingDraft();
    } else if (then == QLatin1String("edit")) {
        type(QStringLiteral("left behind, and more"));
        m_env->clock().advanceSeconds(0.5);
        QTRY_COMPARE(readDraftFile(), QStringLiteral("left behind, and more"));
    }

    if (then.startsWith(QLatin1String("quit"))) {
        // Quitting while the list is still being read: the quit waits for the read and commits.
        std::thread later([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held->release();
        });
        m_draft->finishPendingWork();
        later.join();
        QCOMPARE(storedDraft(), then == QLatin1String("quit") ? QStringLiteral("typed since") : QString());
        QCOMPARE(sortedTexts(), notes);
    }
    held->release();
    if (then == QLatin1String("save"))
        QVERIFY(m_draft->save()); // before the read is announced
    m_env->clock().advanceSeconds(2.0);
    QTRY_COMPARE(sortedTexts(), notes);
    QTRY_COMPARE(m_env->defaults().boolValue(SettingsKey::currentDraftUncommitted, true), false);
    if (then == QLatin1String("new")) {
        QTRY_COMPARE(readDraftFile(), QStringLiteral("typed since"));
        // The editor goes on with its own note, not with the one the draft left behind went into.
        QVERIFY(m_draft->editingNoteId());
        QCOMPARE(m_store->note(*m_draft->editingNoteId())->text, QStringLiteral("typed since"));
    }

    // Nothing comes back twice.
    m_draft->finishPendingWork();
    relaunch();
    m_env->clock().advanceSeconds(3.0);
    QTRY_COMPARE(sortedTexts(), notes);
    held.reset();
}

QTEST_GUILESS_MAIN(DraftControllerTest)
#include "tst_DraftController.moc"

// The last resort of a signal that the held-up main thread cannot take: words typed a moment ago,
// not yet stored by the 0.5 s store, reach the draft's file (and its mark the settings) from
// another thread, and the next launch has them back.
void DraftControllerTest::draftIsStoredFromAnotherThread() {
    m_env->clock().advanceSeconds(3.0);
    type(QStringLiteral("typed a moment ago"));
    QVERIFY(m_draft->isStorePending());
    bool stored = false;
    std::thread other([&] { stored = m_draft->storeDraftFromAnyThread(); });
    other.join();
    QVERIFY(stored);
    QFile draftFile(NoteStore::draftFilePath());
    QVERIFY(draftFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(draftFile.readAll()), QStringLiteral("typed a moment ago"));
    const std::unique_ptr<Defaults> reread = m_env->reopenDefaults();
    QVERIFY(!reread->containsStored(QString::fromLatin1(SettingsKey::currentDraft)));
    QCOMPARE(reread->boolValue(SettingsKey::currentDraftUncommitted, false), true);
    NoteStore relaunched(m_env->noteStoreSeams());
    QCOMPARE(relaunched.currentDraft(), QStringLiteral("typed a moment ago"));
}

// The settings file has one writer: the store from another thread, while the settings' writer is
// in the middle of writing a change of the main thread's, undoes neither.
void DraftControllerTest::storingFromAnotherThreadKeepsTheSettingsWritersChange() {
    type(QStringLiteral("typed a moment ago"));
    QVERIFY(m_env->defaults().sync());
    const QString settings = m_env->defaults().filePath();
    std::atomic_bool holding{false};
    std::atomic_bool released{false};
    AtomicFileWrite::setFault([&](AtomicFileWrite::Step step, const QString& path) {
        if (step == AtomicFileWrite::Step::Replace && path == settings && !released) {
            holding = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    });
    // The settings' writer holds a change of the main thread's, its file written and not yet in
    // place.
    m_env->defaults().setValue(QStringLiteral("glassOpacity"), 0.5);
    m_env->defaults().flush();
    QTRY_VERIFY(holding);
    // Changed since, and not handed to the writer (the main thread is held up from here on).
    m_env->defaults().setValue(QString::fromLatin1(SettingsKey::editingNoteId), QStringLiteral("NOTE-ID"));

    bool stored = false;
    std::thread other([&] { stored = m_draft->storeDraftFromAnyThread(); });
    // Time for it to write, had it a way around the writer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    released = true;
    other.join();
    AtomicFileWrite::setFault({});
    QVERIFY(stored);
    // Whatever lands last, without the main thread handing over anything more.
    QByteArray bytes;
    for (int i = 0; i < 500 && !bytes.contains("glassOpacity"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bytes = readFile(settings);
    }
    QVERIFY2(bytes.contains("glassOpacity=0.5"), bytes.constData());
    QVERIFY2(bytes.contains("editingNoteId=NOTE-ID"), bytes.constData());
    QVERIFY2(bytes.contains("currentDraftUncommitted=true"), bytes.constData());
}
