#pragma once

#include "Features/Notes/Note.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Defaults;
class FileManager;
class FolderPicker;
class NotificationCenter;

// The seams a NoteStore works through.
struct NoteStoreDependencies {
    Defaults& defaults;
    NotificationCenter& center;
    Clock& clock;
    FolderPicker& folderPicker;
    FileManager& fileManager;
};

// The one owner of the notes: the note list, the unsaved draft of the overlay's editor and the
// notes folder. Every change is written to "notes.json" (and its mirror under Documents) at once
// and announced with notesUpdated on the notification center.
class NoteStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Note> notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QString currentDraft READ currentDraft WRITE setCurrentDraft NOTIFY currentDraftChanged)
    Q_PROPERTY(QString notesDirectoryPath READ notesDirectoryPath NOTIFY notesDirectoryPathChanged)
    Q_PROPERTY(int recycleBinCount READ recycleBinCount NOTIFY notesChanged)

public:
    using Dependencies = NoteStoreDependencies;

    explicit NoteStore(const Dependencies& dependencies, QObject* parent = nullptr);
    ~NoteStore() override;

    // The list, once "notes.json" was read: the file is read on a worker from construction on, and
    // the first call waits for it.
    const QList<Note>& notes() const;
    // Whether notes() answers at once. A view shown before can show no notes and wait for
    // notesChanged, which follows the read.
    bool isLoaded() const;
    QString currentDraft() const;
    void setCurrentDraft(const QString& draft);
    QString notesDirectoryPath() const;
    int recycleBinCount() const;

    // The recent notes: the live notes edited last, newest edit first (equal dates keep the list's
    // order), at most recentCount, by their index in notes(). Kept as the list changes, so that
    // asking costs nothing however long the list.
    static constexpr int recentCount = 5;
    const std::vector<qsizetype>& recentlyEdited() const;
    // The notes created last, binned ones too, newest first (equal dates keep the list's order), at
    // most recentCount, by their index in notes(); kept likewise.
    const std::vector<qsizetype>& newestCreated() const;

    // Index of the first note with this id, or -1.
    int indexOf(const QUuid& id) const;
    std::optional<Note> note(const QUuid& id) const;

    // Appends a note with the trimmed text; nothing (and no note) for a text that is empty once
    // trimmed.
    std::optional<QUuid> save(const QString& text);
    // Replaces a note's text (CRLF turned into LF, then trimmed). False for an empty text or an
    // unknown id; true without writing when the text is unchanged.
    bool update(const QUuid& id, const QString& text);
    // The automatic commit of the draft: updates the active note, or without one merges into a live
    // note edited within the last five minutes that has the same first line and whose text the new
    // text equals or extends; otherwise makes a new note. Returns the id of the note holding the text.
    std::optional<QUuid> autosaveToNotes(const std::optional<QUuid>& activeId, const QString& text);
    void togglePin(const QUuid& id);
    void softDelete(const QUuid& id);
    void restore(const QUuid& id);
    void emptyRecycleBin();

    // Stores the draft (also when empty) so it survives a restart; clearDraft() empties it and
    // forgets the stored copy. The stored draft lives in a file of its own ("draft.txt" in the data
    // folder), written atomically on a writer thread and read with the notes file's size cap, so
    // that no draft, however long, weighs on the settings; a draft an older version stored in the
    // settings ("brimwell.currentDraft") is read from there once and moved into the file.
    void autosaveDraft();
    // Stores text in the draft's place, the draft shown staying as it is.
    void autosaveDraftAs(const QString& text);
    void clearDraft();
    // The draft last stored (on its way to the disk or there), empty when none is.
    QString storedDraft() const;
    // Whether that draft is on disk. Any thread.
    bool isStoredDraftWritten() const;
    static QString draftFilePath();

    // How a folder change or an export ended: done, and what was left out as neither a file nor a
    // folder (a FIFO, a socket, a device, a dangling link), as paths inside the notes folder. Runs
    // exactly once, on the main thread.
    using FolderCompletion = std::function<void(bool done, const QStringList& skipped)>;
    // Asks for a folder and moves the notes into its "BrimwellNotes" sub-folder (the old folder keeps
    // its files). Done: the store now works on the new folder.
    void changeNotesFolder(FolderCompletion completion);
    // Asks for a folder and copies the notes folder into a "Brimwell-Backup-<date>" folder there.
    // The copy runs on a worker and stops when the store goes.
    void exportNotes(FolderCompletion completion);
    // Every change is written to disk on a thread of the store's own, in order, moments after the
    // operation returns. This blocks until all of them are on disk.
    void waitUntilWritten();
    // The same, run as the application quits, except that a list still being read is not waited
    // for: nothing can have changed it yet, and a large file may take seconds. The stored draft is.
    void waitUntilWrittenAtQuit();
    // From the quit's last resort, on another thread, while the interface thread is held up: the
    // stored draft's writer, then every change of the notes and of the recycle bin handed to the
    // writers is written, however long that takes (see NotesWriter::finishAtExit()). A list still
    // being read has no changes yet. Any thread.
    void finishDraftAtExit();
    void finishWritingAtExit();
    // The number of the last change handed to the writer, and of the last one known to be on disk
    // (in the notes file, or in the mirror while the notes folder cannot be written). A change
    // whose number is at most writtenChange() is on disk; notesWritten() says when that grows.
    quint64 lastChange() const;
    quint64 writtenChange() const;
    // Hands back to the system the memory a list read or replaced as a whole left free, once the
    // writes asked for are done, on the writer's thread. For a moment when no one types: it holds
    // up the interface thread's memory allocations while it runs.
    void releaseFreedMemory();

    // Creates the notes folder when missing and shows it selected in the file manager.
    void openNotesFolderInFinder();

Q_SIGNALS:
    // The note list changed: every change ends with this.
    void notesChanged();
    // A change that touched this one note only (added, edited, pinned, binned or restored); it comes
    // just before that change's notesChanged, so a listener can update that note alone. A change of
    // many notes at once (emptying the recycle bin) has no noteChanged.
    void noteChanged(const QUuid& id);
    void currentDraftChanged(const QString& draft);
    void notesDirectoryPathChanged(const QString& path);
    // The changes up to writtenChange() are on disk.
    void notesWritten();
    // autosaveDraft() or clearDraft() handed a draft to the disk.
    void draftStored();
    // Emptying the recycle bin deleted these notes for good (after its notesChanged).
    void notesPurged(const QList<QUuid>& ids);

private:
    // Asks for a folder on the main thread. picked runs with the folder chosen, while the store
    // still exists; otherwise (cancelled, or the store gone) completion(false) runs.
    void askForFolder(const QString& prompt, const QString& message, FolderCompletion completion,
                      std::function<void(const QString& folder)> picked);
    void moveNotesInto(const QString& pickedFolder, FolderCompletion completion);

    struct Private;
    std::unique_ptr<Private> d;
};
