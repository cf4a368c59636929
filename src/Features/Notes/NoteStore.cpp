#include "Features/Notes/NoteStore.h"

#include "Features/Notes/FolderCopy.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Notes/NotesMerge.h"
#include "Features/Notes/NotesWriter.h"
#include "Features/Notes/PurgedNotes.h"
#include "Features/Notes/RecentRanking.h"
#include "Features/Notes/TagExtractor.h"
#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FileWatch.h"
#include "Platform/FolderPicker.h"
#include "Platform/JsonFile.h"
#include "Platform/JsonFileWriter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PrivateFiles.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

const QString kAttachmentsFolder = QStringLiteral("Attachments");
const QString kChosenFolderName = QStringLiteral("BrimwellNotes");
const QString kBackupPrefix = QStringLiteral("Brimwell-Backup-");

// An automatic commit without an active note merges into a note edited less than this long ago.
constexpr double kMergeWindowSeconds = 300.0;
// A burst of changes another program makes to the notes file is looked at once it settled.
constexpr int kOutsideChangeSettleMs = 500;

QString defaultNotesDirectory() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes"));
}

QString mirrorFilePath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(NotesFile::fileName());
}

// Where the notes are kept while neither the notes folder nor the mirror's can be written: a file
// of Brimwell's own data folder, unless the notes file itself is that file.
QString fallbackFilePath(const QString& notesFolder) {
    const QString fallback = QDir(AppPaths::brimwellSupportDirectory()).filePath(NotesFile::fileName());
    const QString notesFile = QDir(notesFolder).filePath(NotesFile::fileName());
    return QFileInfo(fallback).absoluteFilePath() == QFileInfo(notesFile).absoluteFilePath() ? QString()
                                                                                             : fallback;
}

void prepareStorage(const QString& folder) {
    PrivateFiles::makeFolder(folder);
    PrivateFiles::makeFolder(QDir(folder).filePath(kAttachmentsFolder));
}

// A chosen notes folder whose parent is gone sits on a drive or share that is not mounted: it is
// not created in the mount point's place.
bool isReachable(const QString& folder) {
    return QFileInfo(QFileInfo(QDir::cleanPath(folder)).path()).isDir();
}

// Why notes cannot be written into a folder that is there (or whose parent is), or nothing when
// they can. A stored path that is not absolute or holds control characters is no folder the
// user chose (a damaged setting): nothing is made or written there.
bool isDamaged(const QString& folder) {
    return QDir::isRelativePath(folder) || std::any_of(folder.cbegin(), folder.cend(), [](QChar c) {
               return c.unicode() < 0x20 || c.unicode() == 0x7f;
           });
}

std::optional<QString> whyUnwritable(const QString& folder) {
    if (isDamaged(folder))
        return QStringLiteral("it is not a usable path");
    prepareStorage(folder);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("it cannot be created");
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return qt_error_string(errno);
    return std::nullopt;
}

QString cleanedForSave(const QString& text) {
    return text.trimmed();
}

QString cleanedForUpdate(const QString& text) {
    QString cleaned = text;
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return cleaned.trimmed();
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString firstLine(const QString& text) {
    const auto end = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    return QStringView(text.cbegin(), end).trimmed().toString();
}

// Runs on the main thread, through the application object, so it runs even when the store that
// asked is gone by then.
void onMainThread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

struct NoteStore::Private {
    Private(NoteStore* store, const Dependencies& dependencies)
        : q(store), defaults(&dependencies.defaults), center(&dependencies.center),
          clock(&dependencies.clock), folderPicker(&dependencies.folderPicker),
          fileManager(&dependencies.fileManager),
          notesDirectoryPath(resolveNotesDirectory(defaults->stringValue(SettingsKey::notesStoragePath))),
          file(notesDirectoryPath, mirrorFilePath(), fallbackFilePath(notesDirectoryPath)) {
        // Told on the writer's thread; announced on the store's.
        file.setWrittenHandler([this](quint64) {
            QMetaObject::invokeMethod(
                q, [this] { Q_EMIT q->notesWritten(); }, Qt::QueuedConnection);
        });
        file.setOutsideChangeHandler([this](const NotesWriter::OutsideChange& outside) {
            QMetaObject::invokeMethod(
                q, [this, outside] { takeOutsideChange(outside); }, Qt::QueuedConnection);
        });
    }

    static QString resolveNotesDirectory(const QString& preferredPath) {
        return preferredPath.isEmpty() ? defaultNotesDirectory() : preferredPath;
    }

    Note makeNote(const QString& cleanedText) const {
        Note note;
        note.id = QUuid::createUuid();
        note.text = cleanedText;
        note.createdAt = clock->now();
        note.tags = TagExtractor::extractTags(cleanedText);
        return note;
    }

    // Changes the note's text; the change, with the note as it was.
    NoteListChange setText(qsizetype index, const QString& cleanedText) {
        NoteListChange change = NoteListChange::edited(index, notes.at(index));
        Note& note = notes[index];
        note.text = cleanedText;
        note.updatedAt = clock->now();
        note.tags = TagExtractor::extractTags(cleanedText);
        return change;
    }

    NoteListChange append(const Note& note) {
        notes.append(note);
        return NoteListChange::added(notes.size() - 1, note.id);
    }

    // Another program wrote the notes file: its merge with the list (worked out on the writer's
    // thread) joins the list, and the file is written again over the version merged.
    void takeOutsideChange(const NotesWriter::OutsideChange& outside) {
        awaitLoad();
        if (outside.path != file.filePath())
            return; // the notes moved to another folder since
        const NotesMerge::Applied applied = NotesMerge::apply(&notes, outside.merged);
        file.acceptVersion(outside.path, outside.version);
        NoteListChange change{false, applied.indices, applied.before, applied.created};
        if (change.indices.empty())
            persist(change);
        else
            commit(change);
        const int conflicts = outside.merged.conflicts + applied.conflicts;
        qCWarning(lcStorage) << outside.path << "was changed by another program; merged"
                             << outside.merged.added << "added," << outside.merged.changed << "changed,"
                             << conflicts << "changed on both sides";
        QStringList parts;
        if (outside.merged.added > 0)
            parts.append(QStringLiteral("%1 added").arg(outside.merged.added));
        if (outside.merged.changed > 0)
            parts.append(QStringLiteral("%1 changed").arg(outside.merged.changed));
        QString message =
            QStringLiteral("%1 was changed by another program; its changes were merged").arg(outside.path);
        if (!parts.isEmpty())
            message += QStringLiteral(" (%1)").arg(parts.join(QStringLiteral(", ")));
        if (conflicts > 0)
            message += QStringLiteral(". %1 changed here too: the other text is kept as a note of its own")
                           .arg(conflicts == 1 ? QStringLiteral("1 note was")
                                               : QStringLiteral("%1 notes were").arg(conflicts));
        if (!outside.keptAside.isEmpty())
            message += QStringLiteral(". The version it wrote could be read only in part and was kept as %1")
                           .arg(outside.keptAside);
        StorageNotices::report(
            QStringLiteral("merged:%1:%2").arg(outside.path).arg(outside.version.modifiedNs), message);
    }

    // Every change of the list goes through here: the file and its mirror are written, and the
    // change is announced. change names the notes that changed, so that only they are handed to
    // the writer.
    void commit(const NoteListChange& change) {
        persist(change);
        const bool oneNote = !change.whole && change.indices.size() == 1;
        for (RecentRanking* ranking : {&recentlyEdited, &newestCreated}) {
            if (oneNote)
                ranking->noteChanged(notes, change.indices.front());
            else
                ranking->reset();
        }
        if (oneNote)
            Q_EMIT q->noteChanged(notes.at(change.indices.front()).id);
        Q_EMIT q->notesChanged();
        center->post(QString::fromLatin1(NotificationName::notesUpdated));
    }

    void persist(const NoteListChange& change = NoteListChange::wholeList()) {
        if (folderAvailable)
            prepareStorage(notesDirectoryPath);
        lastChange = file.write(notes, *clock, change);
    }

    void load() {
        // Decided once: a folder that comes back later in the session may hold notes that this
        // list lacks, and writing it would drop them. The next start reads it again.
        folderAvailable = defaults->stringValue(SettingsKey::notesStoragePath).isEmpty() ||
                          isDamaged(notesDirectoryPath) || isReachable(notesDirectoryPath);
        if (!folderAvailable) {
            // The mirror holds the notes until the folder is back: it is read and written as the
            // notes file, and the next start that finds the folder takes back what it gained.
            file.useMirrorAsFile();
            qCWarning(lcStorage) << "The notes folder" << notesDirectoryPath
                                 << "is not available; the notes are kept in" << mirrorFilePath();
            StorageNotices::report(QStringLiteral("folder:") + notesDirectoryPath,
                                   QStringLiteral("The notes folder %1 is not available; the notes are "
                                                  "kept in %2")
                                       .arg(notesDirectoryPath, mirrorFilePath()));
        } else if (const std::optional<QString> why = whyUnwritable(notesDirectoryPath)) {
            // The mirror holds the notes: it is read as the notes file and written alone, so what
            // is typed meanwhile is on disk and shown at the next start too.
            folderAvailable = false;
            file.useMirrorAsFile();
            qCWarning(lcStorage) << "The notes folder" << notesDirectoryPath << "cannot be written:" << *why
                                 << "- the notes are kept in" << mirrorFilePath();
            StorageNotices::report(QStringLiteral("folder:") + notesDirectoryPath,
                                   QStringLiteral("The notes folder %1 cannot be written (%2); the notes are "
                                                  "kept in %3")
                                       .arg(notesDirectoryPath, *why, mirrorFilePath()));
        }
        // Read and decoded on a worker while the rest of the application starts; the first use of
        // the list waits for it.
        pendingLoad = QtConcurrent::run([this] {
            file.setPurged(purged.load());
            file.load(&notes);
            const bool tookBack = file.tookBack();
            // Ranked here too, so that the first panel after the read does not pass over a long
            // list on the interface thread.
            recentlyEdited.indices(notes);
            newestCreated.indices(notes);
            loaded = true;
            // Views that showed the list before it was read show it now. The store waits for
            // this read before it goes, and a call queued to it is dropped with it.
            QMetaObject::invokeMethod(
                q,
                [this, tookBack] {
                    awaitLoad();
                    // What came back from a copy is written where it belongs at once: the copy
                    // may not be there at the next start.
                    if (tookBack)
                        persist(NoteListChange::unchanged());
                    // A change another program made while the list was read is merged now.
                    file.checkForOutsideChange();
                    if (!shownBeforeLoad)
                        return;
                    Q_EMIT q->notesChanged();
                    center->post(QString::fromLatin1(NotificationName::notesUpdated));
                },
                Qt::QueuedConnection);
        });
    }

    void restoreDraft() {
        JsonFile file(draftFilePath(), NotesFile::maximumSize);
        file.setOwnerOnly(true);
        // Turned into text at once: nothing walks these bytes, and a large draft must not keep the
        // launch, or a quit during it, waiting for the kernel to compact memory.
        file.setHugePages(false);
        const QString legacyKey = QString::fromLatin1(SettingsKey::currentDraft);
        if (defaults->containsStored(legacyKey)) {
            // Stored in the settings by an earlier version: it moves into its own file, and leaves
            // the settings once it is on disk there.
            currentDraft = defaults->stringValue(legacyKey);
            if (file.write(currentDraft.toUtf8(), *clock))
                defaults->remove(legacyKey);
        } else if (QByteArray bytes; file.read(&bytes) == JsonFile::ReadStatus::Read) {
            currentDraft = QString::fromUtf8(bytes);
        }
        storedDraft = currentDraft;
        draftWriter = std::make_unique<JsonFileWriter>(std::move(file));
    }

    void storeDraft() { storeDraft(currentDraft); }

    void storeDraft(const QString& text) {
        storedDraft = text;
        draftWriter->write([text] { return text.toUtf8(); }, clock->now());
        Q_EMIT q->draftStored();
    }

    // Every use of the list or its file comes after this.
    void awaitLoad() {
        if (!pendingLoad.isValid())
            return;
        pendingLoad.waitForFinished();
        pendingLoad = QFuture<void>();
    }

    void switchToFolder(const QString& folder) {
        defaults->setValue(SettingsKey::notesStoragePath, folder);
        notesDirectoryPath = folder;
        file.setFolder(folder);
        folderAvailable = true;
        watchFile();
        Q_EMIT q->notesDirectoryPathChanged(folder);
    }

    void watchFile() { watch.watch(file.filePath()); }

    NoteStore* q;
    Defaults* defaults;
    NotificationCenter* center;
    Clock* clock;
    FolderPicker* folderPicker;
    FileManager* fileManager;

    QList<Note> notes;
    RecentRanking recentlyEdited{NoteStore::recentCount, RecentRanking::Order::lastEdited,
                                 [](const Note& note) { return note.isLive(); }};
    RecentRanking newestCreated{NoteStore::recentCount, RecentRanking::Order::created};
    QString currentDraft;
    QString notesDirectoryPath;
    NotesFile file;
    PurgedNotes purged{PurgedNotes::defaultPath()};
    bool folderAvailable = true;
    quint64 lastChange = 0;
    QString storedDraft;
    std::unique_ptr<JsonFileWriter> draftWriter;
    QFuture<void> pendingLoad;
    // Set by the read once it is done; any thread may look (the future is the main thread's).
    std::atomic_bool loaded{false};
    // Set when the store goes: the folder copies on workers stop, and report false.
    std::shared_ptr<std::atomic_bool> stopCopies = std::make_shared<std::atomic_bool>(false);
    // Another program writing the notes file while Brimwell runs.
    FileWatch watch{*clock, kOutsideChangeSettleMs};
    // Whether a view was told the list is not read yet, and so waits for notesChanged.
    bool shownBeforeLoad = false;
};

NoteStore::NoteStore(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, dependencies)) {
    d->load();
    d->watchFile();
    connect(&d->watch, &FileWatch::changed, this, [this] {
        // Until the list is read, the read itself sees the file as it is; a change meanwhile is
        // looked at once it is done.
        if (d->loaded.load())
            d->file.checkForOutsideChange();
    });
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &NoteStore::waitUntilWrittenAtQuit);
    d->restoreDraft();
}

QString NoteStore::draftFilePath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("draft.txt"));
}

QString NoteStore::storedDraft() const {
    return d->storedDraft;
}

bool NoteStore::isStoredDraftWritten() const {
    return d->draftWriter->isWritten();
}

NoteStore::~NoteStore() {
    // A copy still under way stops at its next piece: nothing waits for a whole folder to be copied.
    d->stopCopies->store(true);
    d->awaitLoad();
    d->file.setWrittenHandler({});
    d->file.setOutsideChangeHandler({});
}

void NoteStore::waitUntilWritten() {
    d->awaitLoad();
    d->file.waitUntilWritten();
    d->purged.waitUntilWritten();
    d->draftWriter->waitUntilWritten();
}

void NoteStore::waitUntilWrittenAtQuit() {
    if (d->pendingLoad.isValid() && !d->pendingLoad.isFinished()) {
        d->draftWriter->waitUntilWritten();
        return;
    }
    waitUntilWritten();
}

void NoteStore::finishDraftAtExit() {
    d->draftWriter->finishAtExit();
}

void NoteStore::finishWritingAtExit() {
    if (!d->loaded.load())
        return;
    d->file.writer()->finishAtExit();
    d->purged.finishAtExit();
}

void NoteStore::releaseFreedMemory() {
    d->file.writer()->releaseFreedMemory();
}

quint64 NoteStore::lastChange() const {
    return d->lastChange;
}

quint64 NoteStore::writtenChange() const {
    return d->file.writer()->writtenSequence();
}

const QList<Note>& NoteStore::notes() const {
    d->awaitLoad();
    return d->notes;
}

QString NoteStore::currentDraft() const {
    return d->currentDraft;
}

void NoteStore::setCurrentDraft(const QString& draft) {
    if (draft == d->currentDraft)
        return;
    d->currentDraft = draft;
    Q_EMIT currentDraftChanged(draft);
}

QString NoteStore::notesDirectoryPath() const {
    return d->notesDirectoryPath;
}

bool NoteStore::isLoaded() const {
    if (!d->pendingLoad.isValid() || d->pendingLoad.isFinished())
        return true;
    d->shownBeforeLoad = true;
    return false;
}

int NoteStore::recycleBinCount() const {
    d->awaitLoad();
    return static_cast<int>(
        std::count_if(d->notes.cbegin(), d->notes.cend(), [](const Note& note) { return !note.isLive(); }));
}

const std::vector<qsizetype>& NoteStore::recentlyEdited() const {
    d->awaitLoad();
    return d->recentlyEdited.indices(d->notes);
}

const std::vector<qsizetype>& NoteStore::newestCreated() const {
    d->awaitLoad();
    return d->newestCreated.indices(d->notes);
}

int NoteStore::indexOf(const QUuid& id) const {
    d->awaitLoad();
    for (qsizetype i = 0; i < d->notes.size(); ++i) {
        if (d->notes.at(i).id == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<Note> NoteStore::note(const QUuid& id) const {
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return d->notes.at(index);
}

std::optional<QUuid> NoteStore::save(const QString& text) {
    d->awaitLoad();
    const QString cleaned = cleanedForSave(text);
    if (cleaned.isEmpty())
        return std::nullopt;
    d->commit(d->append(d->makeNote(cleaned)));
    return d->notes.constLast().id;
}

bool NoteStore::update(const QUuid& id, const QString& text) {
    const QString cleaned = cleanedForUpdate(text);
    if (cleaned.isEmpty())
        return false;
    const int index = indexOf(id);
    if (index < 0)
        return false;
    if (d->notes.at(index).text == cleaned)
        return true;
    d->commit(d->setText(index, cleaned));
    return true;
}

std::optional<QUuid> NoteStore::autosaveToNotes(const std::optional<QUuid>& activeId, const QString& text) {
    d->awaitLoad();
    const QString cleaned = cleanedForUpdate(text);
    if (activeId) {
        const int index = cleaned.isEmpty() ? -1 : indexOf(*activeId);
        if (index < 0 || d->notes.at(index).text == cleaned)
            return activeId;
        d->commit(d->setText(index, cleaned));
        return activeId;
    }

    if (cleaned.isEmpty())
        return std::nullopt;

    // Only a note that the new text equals or extends is a merge target, so merging never drops
    // text that the note already held.
    const QString line = firstLine(cleaned);
    if (!line.isEmpty()) {
        const Timestamp cutoff = d->clock->now().addSeconds(-kMergeWindowSeconds);
        for (qsizetype i = 0; i < d->notes.size(); ++i) {
            const Note& candidate = d->notes.at(i);
            if (!candidate.isLive() || !(candidate.lastEdited() > cutoff) ||
                firstLine(candidate.text) != line || !cleaned.startsWith(candidate.text))
                continue;
            if (candidate.text == cleaned)
                return candidate.id;
            const NoteListChange change = d->setText(i, cleaned);
            d->notes[i].deletedAt.reset();
            d->commit(change);
            return d->notes.at(i).id;
        }
    }

    d->commit(d->append(d->makeNote(cleaned)));
    return d->notes.constLast().id;
}

void NoteStore::togglePin(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    const NoteListChange change = NoteListChange::edited(index, d->notes.at(index));
    Note& note = d->notes[index];
    note.pinned = !note.pinned;
    note.updatedAt = d->clock->now();
    d->commit(change);
}

void NoteStore::softDelete(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    const NoteListChange change = NoteListChange::edited(index, d->notes.at(index));
    Note& note = d->notes[index];
    note.deletedAt = d->clock->now();
    note.updatedAt = note.deletedAt;
    d->commit(change);
}

void NoteStore::restore(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    const NoteListChange change = NoteListChange::edited(index, d->notes.at(index));
    Note& note = d->notes[index];
    note.deletedAt.reset();
    note.updatedAt = d->clock->now();
    d->commit(change);
}

void NoteStore::emptyRecycleBin() {
    d->awaitLoad();
    QList<QUuid> purged;
    // The purged notes go with the change, so that another program's copy of them is not taken
    // back as new.
    NoteListChange change = NoteListChange::wholeList();
    d->notes.removeIf([&purged, &change](const Note& note) {
        if (note.isLive())
            return false;
        purged.append(note.id);
        change.before.append(note);
        return true;
    });
    d->commit(change);
    d->purged.add(purged, d->clock->now());
    if (!purged.isEmpty())
        Q_EMIT notesPurged(purged);
}

void NoteStore::autosaveDraft() {
    d->storeDraft();
}

void NoteStore::autosaveDraftAs(const QString& text) {
    d->storeDraft(text);
}

void NoteStore::clearDraft() {
    setCurrentDraft(QString());
    d->storeDraft();
}

void NoteStore::askForFolder(const QString& prompt, const QString& message, FolderCompletion completion,
                             std::function<void(const QString& folder)> picked) {
    QPointer<NoteStore> self(this);
    onMainThread([self, prompt, message, completion, picked] {
        if (!self) {
            completion(false, {});
            return;
        }
        FolderPicker::Request request;
        request.prompt = prompt;
        request.message = message;
        request.startDirectory = QDir::homePath();
        self->d->folderPicker->pickFolder(request, [self, completion, picked](std::optional<QString> folder) {
            if (!self || !folder || folder->isEmpty()) {
                completion(false, {});
                return;
            }
            picked(*folder);
        });
    });
}

void NoteStore::changeNotesFolder(FolderCompletion completion) {
    askForFolder(QStringLiteral("Choose Folder"),
                 QStringLiteral("Select a folder where Brimwell should store its notes."), completion,
                 [this, completion](const QString& folder) { moveNotesInto(folder, completion); });
}

void NoteStore::moveNotesInto(const QString& pickedFolder, FolderCompletion completion) {
    d->awaitLoad();
    const QString current = d->notesDirectoryPath;
    // An unavailable folder (its drive not mounted) is neither made nor copied: the list in
    // memory is what moves.
    const bool copyCurrent = d->folderAvailable;
    if (copyCurrent)
        prepareStorage(current);
    const QString target = QDir(pickedFolder).filePath(kChosenFolderName);
    // Compared as folders on disk, not as spellings: a trailing slash or a symbolic link must not
    // make the notes folder look new, and copying it into itself would never end.
    if (FolderCopy::isSameOrInside(target, current)) {
        qCWarning(lcStorage) << "Not moving the notes into" << target
                             << "- it is the notes folder or inside it";
        completion(false, {});
        return;
    }

    QPointer<NoteStore> self(this);
    const QList<Note> notesCopy = d->notes;
    const QDateTime now = d->clock->now().toLocalDateTime();
    (void)QtConcurrent::run(
        [self, completion, notesCopy, current, target, now, copyCurrent, stop = d->stopCopies] {
            // An existing "notes.json" or "Attachments" in the target is renamed, never replaced.
            FolderCopy::Outcome copy{true, {}};
            const bool prepared = PrivateFiles::makeFolder(target) &&
                                  FolderCopy::setAsideIfPresent(QDir(target).filePath(NotesFile::fileName()),
                                                                QStringLiteral("previous"), now) &&
                                  FolderCopy::setAsideIfPresent(QDir(target).filePath(kAttachmentsFolder),
                                                                QStringLiteral("previous"), now);
            if (prepared && copyCurrent)
                copy = FolderCopy::copyContents(current, target, {NotesFile::fileName()}, stop.get());
            const bool moved = prepared && copy.copied && !stop->load() &&
                               JsonFile::writeAtomically(QDir(target).filePath(NotesFile::fileName()),
                                                         NotesFormat::encode(notesCopy));
            onMainThread([self, completion, moved, target, skipped = copy.skipped] {
                if (!self || !moved) {
                    completion(false, skipped);
                    return;
                }
                self->d->switchToFolder(target);
                prepareStorage(target);
                // The list in memory, with any change made while the files were copied, and the mirror.
                self->d->persist();
                completion(true, skipped);
            });
        });
}

void NoteStore::exportNotes(FolderCompletion completion) {
    askForFolder(QStringLiteral("Choose Location"),
                 QStringLiteral("Pick a folder to store the notes backup."), completion,
                 [this, completion](const QString& folder) {
                     const QString notesFolder = d->notesDirectoryPath;
                     const bool available = d->folderAvailable;
                     d->awaitLoad();
                     const std::shared_ptr<NotesWriter> writer = d->file.writer();
                     const QString backup =
                         QDir(folder).filePath(kBackupPrefix + d->clock->now().toLocalDateTime().toString(
                                                                   QStringLiteral("yyyy-MM-dd-HHmmss")));
                     (void)QtConcurrent::run(
                         [completion, notesFolder, backup, writer, available, stop = d->stopCopies] {
                             // The backup copies "notes.json" from disk, so it waits for the changes made so
                             // far.
                             writer->waitUntilWritten();
                             QDir().mkpath(backup);
                             if (available)
                                 prepareStorage(notesFolder);
                             const FolderCopy::Outcome copy =
                                 FolderCopy::copyContents(notesFolder, backup, {}, stop.get());
                             onMainThread([completion, copy] { completion(copy.copied, copy.skipped); });
                         });
                 });
}

void NoteStore::openNotesFolderInFinder() {
    if (d->folderAvailable)
        prepareStorage(d->notesDirectoryPath);
    d->fileManager->reveal(d->notesDirectoryPath);
}
