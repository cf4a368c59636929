#pragma once

#include "Features/Notes/Note.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>

class Clock;
class Defaults;
class NoteStore;
class Timer;

// Keeps the overlay's draft (NoteStore::currentDraft) safe: 0.5 s after the last change the draft
// is stored, 2.0 s after it the draft is committed into the note list, and Ctrl+Return saves at
// once. It lives as long as the process, because the overlay's root view is rebuilt on every show
// and typed text must outlive it.
//
// Typed text is never dropped: every path that replaces the draft (a new note, opening a note,
// leaving for the settings page, quitting) first commits what is pending, a draft bound to a note
// that is in the recycle bin or gone is kept as a new note, and a draft stored by a process that
// ended before its commit is committed by the next one.
//
// The stored "uncommitted" mark stays set until the words typed are on disk in a note, as the
// store's writer reports; a stored draft whose note is not in the file (a process ended before the
// note was written) is brought back as a note by the next launch.
//
// That draft is committed once the note list has been read, without holding up the launch for the
// read: the new note the launch opens starts at once, and its own draft is not stored over the
// one left behind until that one is on disk in its note (a last resort meanwhile stores both).
class DraftController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString editingNoteIdText READ editingNoteIdText NOTIFY editingNoteIdChanged)

public:
    static constexpr int storeDelayMs = 500;
    static constexpr int commitDelayMs = 2000;

    struct Dependencies {
        NoteStore& store;
        Defaults& defaults;
        Clock& clock;
    };

    explicit DraftController(const Dependencies& dependencies, QObject* parent = nullptr);
    ~DraftController() override;

    NoteStore& store() const { return m_store; }
    QString draft() const;

    // "editingNoteId": the note the draft belongs to, as stored, and parsed (none for a new note).
    QString editingNoteIdText() const;
    std::optional<QUuid> editingNoteId() const;

    bool isStorePending() const;
    bool isCommitPending() const;

    // A freshly shown overlay: its first draft change only starts tracking, so loading text into
    // the editor never counts as typing.
    void resetTracking() { m_trackingStarted = false; }

    // Ctrl+Return: updates the note being edited, or makes a new note. True when the draft was
    // saved (then saved() is emitted); false for an empty draft.
    bool save();

    // The toolbar's New Note: empties the editor for a new note; the stored draft is replaced by
    // the empty one 0.5 s later.
    void startNewNote();
    // New Note from the menu, the tray, a notification or start-up: also forgets the stored draft.
    void startNewNoteForgettingDraft();
    // Loads a stored note into the editor.
    void openNote(const Note& note);

    // Runs the pending commit now, if any.
    void commitNow();
    // Runs the pending commit and stores the draft now (leaving for settings, quitting).
    void finishPendingWork();
    // Stores the draft now, as the overlay does before it hides.
    void storeDraftNow();
    // The last resort when the process must end while the main thread is held up: stores the
    // draft as it last was into its file (unless the store has it on disk already), then its note
    // and its uncommitted mark through the settings' writer, waiting for the disk each time. Any
    // thread; the process is expected to end right after.
    bool storeDraftFromAnyThread();

Q_SIGNALS:
    void saved();
    void autosaveNoticeRequested();
    void editingNoteIdChanged();

private:
    struct PendingCommit {
        std::optional<QUuid> activeId;
        QString activeIdText; // "editingNoteId" as it was when the commit was scheduled
        QString text;
        bool loaded = false;   // the text came with an opened note, not from typing
        bool restored = false; // the draft was stored by an earlier process
        bool inEditor = true;  // the text is the editor's, whose note becomes the one edited
    };

    void handleDraftChange(const QString& text);
    void storeDraftIfPending();
    void runCommit();
    bool holdsTextToKeep(const PendingCommit& commit) const;
    bool isLiveNote(const QUuid& id) const;
    void setEditingNoteId(const std::optional<QUuid>& id);
    void storeUncommittedFlag();
    // Keeps the state storeDraftFromAnyThread() writes up to date.
    void updateRescueCopy();
    // Typed words went into the note list with the store's last change; the mark stays until it is
    // on disk.
    void awaitWrite();
    // The note being edited was deleted for good: its text does not stay in the draft.
    void forgetPurgedNote(const QList<QUuid>& ids);
    void checkWritten();
    // The draft left by the last process, once the list is read: committed, and the draft typed
    // since stored once that commit is on disk.
    void commitLeftOverDraft();
    // Whether the draft left by the last process is not on disk in its note yet.
    bool leftOverUnwritten() const { return m_leftOver.has_value() || m_leftOverCommitted.has_value(); }
    // Whether, besides, another draft took its place in the editor: the stored draft still holds
    // the one left behind, and what is typed meanwhile is stored after it.
    bool holdsLeftOverDraft() const { return leftOverUnwritten() && !m_leftOverShown; }
    // What is stored in the draft's place while the draft left behind is held: that draft, then
    // what was typed since.
    QString withLeftOverDraft(const QString& typed) const;
    // Commits the draft left by the last process now; the list is read for it if need be.
    void runLeftOverCommit();

    NoteStore& m_store;
    Defaults& m_defaults;
    std::unique_ptr<Timer> m_storeTimer;
    std::unique_ptr<Timer> m_commitTimer;
    std::optional<PendingCommit> m_pendingCommit;
    bool m_trackingStarted = false;
    bool m_loadingNote = false;
    bool m_uncommittedStored = true;
    bool m_lastChangeTyped = false; // the draft's last change was typing, not a note opened

    // The draft as a thread other than the main one may store it.
    struct RescueCopy {
        QString draftPath;
        QString draft;
        bool storedIsCurrent = false; // the store last stored this very draft
        QString editingNoteId;
        bool uncommitted = false;
    };
    std::mutex m_rescueMutex;
    RescueCopy m_rescue;
    // The store's change that holds typed words and is not known to be on disk yet.
    std::optional<quint64> m_unwrittenChange;
    // The draft left by the last process, waiting for the note list to be read; then the change
    // that committed it, until it is on disk; and whether the draft was to be stored meanwhile.
    std::optional<PendingCommit> m_leftOver;
    struct CommittedLeftOver {
        PendingCommit commit;
        quint64 change = 0;
    };
    std::optional<CommittedLeftOver> m_leftOverCommitted;
    bool m_storeHeld = false;
    // Whether the draft left behind is still the one in the editor, as it was at launch.
    bool m_leftOverShown = false;
};
