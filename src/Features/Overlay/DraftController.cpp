#include "Features/Overlay/DraftController.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/JsonFile.h"
#include "Platform/SettingsKeys.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDraft, "brimwell.draft")

namespace {

std::optional<QUuid> parseNoteId(const QString& text) {
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

// The text as the note store keeps it.
QString cleanedText(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

} // namespace

DraftController::DraftController(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(dependencies.store), m_defaults(dependencies.defaults) {
    Clock& clock = dependencies.clock;
    m_storeTimer = clock.createTimer();
    m_commitTimer = clock.createTimer();
    connect(m_storeTimer.get(), &Timer::timeout, this, &DraftController::storeDraftNow);
    connect(m_commitTimer.get(), &Timer::timeout, this, &DraftController::runCommit);
    connect(&m_store, &NoteStore::currentDraftChanged, this, &DraftController::handleDraftChange);
    connect(&m_store, &NoteStore::notesWritten, this, &DraftController::checkWritten);
    connect(&m_store, &NoteStore::notesPurged, this, &DraftController::forgetPurgedNote);
    // The list read at launch is announced once it is there. Queued: a commit under way (which
    // read the list itself) ends before the draft left behind is committed.
    connect(&m_store, &NoteStore::notesChanged, this, &DraftController::commitLeftOverDraft,
            Qt::QueuedConnection);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::editingNoteId)) {
            updateRescueCopy();
            Q_EMIT editingNoteIdChanged();
        }
    });
    if (QCoreApplication::instance()) {
        // The commit made on the way out is written by the store's writer; wait for it, since the
        // store's own wait may already have run.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            finishPendingWork();
            m_store.waitUntilWrittenAtQuit();
            checkWritten();
        });
    }

    // A draft restored from the settings may hold words typed just before the last process ended,
    // never committed: commit it like any edit (a new note started at launch commits it at once).
    // A draft stored without saying so is taken as typed, so no words are lost.
    m_uncommittedStored = m_defaults.boolValue(SettingsKey::currentDraftUncommitted, true);
    if (const QString restored = m_store.currentDraft(); !restored.isEmpty()) {
        const QString idText = editingNoteIdText();
        m_pendingCommit = PendingCommit{parseNoteId(idText), idText, restored, !m_uncommittedStored, true};
        m_commitTimer->start(commitDelayMs);
    }
    m_rescue.draftPath = NoteStore::draftFilePath();
    updateRescueCopy();
    // The draft read at start is the one on disk (the same string, never compared byte by byte).
    const QString stored = m_store.storedDraft();
    m_rescue.storedIsCurrent =
        stored.size() == m_rescue.draft.size() && stored.constData() == m_rescue.draft.constData();
    connect(&m_store, &NoteStore::draftStored, this, [this] {
        updateRescueCopy();
        std::lock_guard lock(m_rescueMutex);
        m_rescue.storedIsCurrent = true;
    });
}

void DraftController::updateRescueCopy() {
    QString draft = m_store.currentDraft();
    QString idText = editingNoteIdText();
    if (holdsLeftOverDraft()) {
        // The draft left by the last process is not in its note on disk yet: a last resort keeps
        // it, with what was typed since after it, for the next launch to commit.
        draft = withLeftOverDraft(draft);
        idText = (m_leftOver ? *m_leftOver : m_leftOverCommitted->commit).activeIdText;
    }
    std::lock_guard lock(m_rescueMutex);
    if (m_rescue.draft.size() != draft.size() || m_rescue.draft.constData() != draft.constData())
        m_rescue.storedIsCurrent = false;
    m_rescue.draft = draft;
    m_rescue.editingNoteId = idText;
    // Typed words whose commit may not have reached the disk yet are committed again by the next
    // launch, which changes nothing when they did; a note only opened is not.
    m_rescue.uncommitted = m_uncommittedStored || m_lastChangeTyped || leftOverUnwritten();
}

bool DraftController::storeDraftFromAnyThread() {
    // A draft on its way to the disk lands first: it must not land over the one written here.
    m_store.finishDraftAtExit();
    RescueCopy copy;
    {
        std::lock_guard lock(m_rescueMutex);
        copy = m_rescue;
    }
    if (copy.draftPath.isEmpty())
        return false;
    // The draft goes to its own file first: the flags written next must never speak of a draft
    // that is not on disk. A draft already there is not written again; it may be very long.
    if (!copy.storedIsCurrent || !m_store.isStoredDraftWritten()) {
        AtomicFileWrite draftFile(copy.draftPath, true);
        draftFile.write(copy.draft.toUtf8());
        if (!draftFile.commit())
            return false;
    }
    // Through the settings' one writer, which keeps every change handed to it before.
    return m_defaults.storeFromAnyThread({
        {QString::fromLatin1(SettingsKey::currentDraft), std::nullopt}, // an older version's copy, now stale
        {QString::fromLatin1(SettingsKey::currentDraftUncommitted), copy.uncommitted},
        {QString::fromLatin1(SettingsKey::editingNoteId), copy.editingNoteId},
    });
}

DraftController::~DraftController() = default;

QString DraftController::draft() const {
    return m_store.currentDraft();
}

QString DraftController::editingNoteIdText() const {
    return m_defaults.stringValue(SettingsKey::editingNoteId);
}

std::optional<QUuid> DraftController::editingNoteId() const {
    return parseNoteId(editingNoteIdText());
}

bool DraftController::isStorePending() const {
    return m_storeTimer->isActive();
}

bool DraftController::isCommitPending() const {
    return m_commitTimer->isActive();
}

void DraftController::handleDraftChange(const QString& text) {
    // Carriage-return line-feed pairs never stay in the draft; the change that removes them runs
    // this handler again with the clean text.
    if (text.contains(QLatin1String("\r\n"))) {
        QString normalised = text;
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        m_store.setCurrentDraft(normalised);
        return;
    }

    // The draft left by the last process, still shown and edited now: this edit's commit carries it.
    if (m_leftOver && m_leftOverShown)
        m_leftOver.reset();

    if (!m_trackingStarted) {
        m_trackingStarted = true;
    } else if (!text.isEmpty() && !m_defaults.boolValue(SettingsKey::hasSeenAutosaveToast)) {
        m_defaults.setValue(SettingsKey::hasSeenAutosaveToast, true);
        Q_EMIT autosaveNoticeRequested();
    }

    m_storeTimer->start(storeDelayMs);

    const QString idText = editingNoteIdText();
    m_pendingCommit = PendingCommit{parseNoteId(idText), idText, text, m_loadingNote};
    m_commitTimer->start(commitDelayMs);
    m_lastChangeTyped = !m_loadingNote && !cleanedText(text).isEmpty();
    storeUncommittedFlag();
    updateRescueCopy();
}

void DraftController::storeUncommittedFlag() {
    // Stored with the draft, so that the next launch commits a restored draft whose note is gone
    // only when it holds words the user typed; the text of a note opened and then deleted for good
    // must not come back.
    const bool uncommitted =
        (m_pendingCommit && !m_pendingCommit->loaded && !cleanedText(m_pendingCommit->text).isEmpty()) ||
        m_unwrittenChange || leftOverUnwritten();
    if (uncommitted == m_uncommittedStored)
        return;
    m_uncommittedStored = uncommitted;
    m_defaults.setValue(SettingsKey::currentDraftUncommitted, uncommitted);
    updateRescueCopy();
}

void DraftController::runCommit() {
    m_commitTimer->stop();
    std::optional<PendingCommit> pending = std::exchange(m_pendingCommit, std::nullopt);
    if (!pending)
        return;
    // The draft left by the last process while the list is still being read (a long one takes a
    // second): it is committed once the list is there, and the launch goes on meanwhile.
    if (pending->restored && !m_store.isLoaded()) {
        m_leftOver = std::move(pending);
        m_leftOverShown = m_store.currentDraft() == m_leftOver->text;
        updateRescueCopy();
        return;
    }
    // The notes reach the disk moments later, on the store's writer: until then the stored draft,
    // still marked uncommitted, is what a crash leaves to recover.
    storeDraftIfPending();
    // An empty draft changes no note (a note is never emptied by its draft): the list, which may
    // still be being read, is not waited for.
    if (cleanedText(pending->text).isEmpty()) {
        storeUncommittedFlag();
        return;
    }
    const bool typed = !pending->loaded;

    // A draft bound to a note that was binned or deleted for good becomes a note of its own, so
    // the text neither disappears into the bin nor is dropped.
    std::optional<QUuid> target = pending->activeId;
    if (target && !isLiveNote(*target)) {
        if (!holdsTextToKeep(*pending)) {
            storeUncommittedFlag();
            return;
        }
        target.reset();
    }

    const std::optional<QUuid> result = m_store.autosaveToNotes(target, pending->text);
    if (typed || pending->restored)
        awaitWrite();
    else
        storeUncommittedFlag();
    // Adopt the id only while "editingNoteId" still says what it said when the commit was
    // scheduled: a commit overtaken by another note being opened or started must not rebind it.
    if (!target && result && pending->inEditor && editingNoteIdText() == pending->activeIdText)
        setEditingNoteId(result);
}

bool DraftController::holdsTextToKeep(const PendingCommit& commit) const {
    // Only what differs from the binned note is new; the text of a note opened and then deleted
    // for good was never typed here.
    if (const std::optional<Note> binned = m_store.note(*commit.activeId))
        return cleanedText(commit.text) != cleanedText(binned->text);
    // A restored draft whose note is not in the file was saved by a process that ended before the
    // note reached the disk (a note emptied from the bin takes the stored draft with it).
    return !commit.loaded || commit.restored;
}

void DraftController::forgetPurgedNote(const QList<QUuid>& ids) {
    const std::optional<QUuid> id = editingNoteId();
    if (!id || !ids.contains(*id))
        return;
    // Words typed since the note was opened and not committed yet become a note of their own; the
    // note's own text goes with it, from the editor and from the stored draft.
    if (m_pendingCommit && !m_pendingCommit->loaded)
        return;
    startNewNoteForgettingDraft();
}

QString DraftController::withLeftOverDraft(const QString& typed) const {
    const QString& leftOver = (m_leftOver ? *m_leftOver : m_leftOverCommitted->commit).text;
    return cleanedText(typed).isEmpty() ? leftOver : leftOver + QStringLiteral("\n\n") + typed;
}

void DraftController::commitLeftOverDraft() {
    if (m_leftOver && m_store.isLoaded())
        runLeftOverCommit();
}

void DraftController::runLeftOverCommit() {
    // Read first, so that the commit is made now rather than put off again (at the quit the list
    // may still be being read).
    (void)m_store.notes();
    PendingCommit leftOver = *std::exchange(m_leftOver, std::nullopt);
    // Another draft took its place in the editor: its note is not the one being edited.
    leftOver.inEditor = m_leftOverShown;
    // A commit of what was typed since waits its turn, as it would have.
    const bool typedWaiting = m_commitTimer->isActive();
    std::optional<PendingCommit> typed = std::exchange(m_pendingCommit, leftOver);
    runCommit();
    m_pendingCommit = std::move(typed);
    if (m_pendingCommit && typedWaiting)
        m_commitTimer->start(commitDelayMs);
    // Stored over only once the commit is on disk; a commit that changed nothing is there already.
    m_leftOverCommitted = CommittedLeftOver{leftOver, m_store.lastChange()};
    checkWritten();
}

void DraftController::awaitWrite() {
    m_unwrittenChange = m_store.lastChange();
    checkWritten();
}

void DraftController::checkWritten() {
    if (m_unwrittenChange && m_store.writtenChange() >= *m_unwrittenChange)
        m_unwrittenChange.reset();
    if (m_leftOverCommitted && m_store.writtenChange() >= m_leftOverCommitted->change) {
        m_leftOverCommitted.reset();
        updateRescueCopy();
        // The draft left behind is in its note on disk: the one typed since may take its place.
        if (std::exchange(m_storeHeld, false))
            storeDraftNow();
    }
    storeUncommittedFlag();
}

void DraftController::commitNow() {
    if (m_pendingCommit)
        runCommit();
    // Called before the draft is replaced: a draft left behind is no longer the one shown.
    m_leftOverShown = false;
}

void DraftController::finishPendingWork() {
    commitNow();
    // Leaving for good (quitting): the draft left by the last process is committed now, the list
    // read for it if need be.
    if (m_leftOver)
        runLeftOverCommit();
    if (m_leftOverCommitted) {
        m_store.waitUntilWritten();
        checkWritten();
    }
    storeDraftNow();
}

void DraftController::storeDraftNow() {
    m_storeTimer->stop();
    if (holdsLeftOverDraft()) {
        // The stored draft keeps the one left behind until that is in its note on disk; what was
        // typed since is stored after it meanwhile, and alone once it is.
        m_storeHeld = true;
        if (const QString typed = m_store.currentDraft(); !cleanedText(typed).isEmpty()) {
            m_store.autosaveDraftAs(withLeftOverDraft(typed));
            m_defaults.flush();
        }
        return;
    }
    m_store.autosaveDraft();
    // On its way to the disk at once, off this thread; quitting waits for it.
    m_defaults.flush();
}

void DraftController::storeDraftIfPending() {
    // Without a pending store, the stored draft is the draft already.
    if (m_storeTimer->isActive())
        storeDraftNow();
}

bool DraftController::save() {
    // Stored first, as the 0.5 s store would: a long list takes a while to reach the disk, and a
    // crash meanwhile must find the words in the stored draft.
    if (m_leftOver && m_leftOverShown)
        m_leftOver.reset(); // the draft left by the last process is the one saved now
    storeDraftIfPending();
    const QString text = m_store.currentDraft();
    const std::optional<QUuid> id = editingNoteId();

    bool stored = false;
    if (id && isLiveNote(*id)) {
        stored = m_store.update(*id, text);
    } else if (const std::optional<QUuid> newId = m_store.save(text)) {
        setEditingNoteId(newId);
        stored = true;
    }
    if (!stored)
        return false;

    // The text is in its note now; committing it again could only duplicate it or merge it into
    // another note.
    if (m_pendingCommit && m_pendingCommit->text == text) {
        m_commitTimer->stop();
        m_pendingCommit.reset();
    }
    // The words are in the list; they are safe once the writer has them on disk.
    awaitWrite();
    qCDebug(lcDraft) << "saved the draft into its note";
    Q_EMIT saved();
    return true;
}

void DraftController::startNewNote() {
    commitNow();
    setEditingNoteId(std::nullopt);
    m_trackingStarted = false;
    m_store.setCurrentDraft(QString());
}

void DraftController::startNewNoteForgettingDraft() {
    commitNow();
    m_defaults.remove(SettingsKey::editingNoteId);
    if (holdsLeftOverDraft()) {
        // Forgotten once the draft left behind is in its note on disk.
        m_store.setCurrentDraft(QString());
        m_storeTimer->stop();
        m_storeHeld = true;
        return;
    }
    m_store.clearDraft();
}

void DraftController::openNote(const Note& note) {
    commitNow();
    // The commit may just have written into this very note: load what the store holds now.
    const QString text = m_store.note(note.id).value_or(note).text;
    // The id goes first: the draft change that follows schedules its commit for this note.
    setEditingNoteId(note.id);
    m_trackingStarted = false;
    m_loadingNote = true;
    m_store.setCurrentDraft(text);
    m_loadingNote = false;
}

bool DraftController::isLiveNote(const QUuid& id) const {
    const std::optional<Note> note = m_store.note(id);
    return note && note->isLive();
}

void DraftController::setEditingNoteId(const std::optional<QUuid>& id) {
    m_defaults.setValue(SettingsKey::editingNoteId, id ? JsonFile::uuidString(*id) : QString());
}
