#pragma once

#include "Features/Notes/Note.h"
#include "Features/Notes/NotesMerge.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/FileIdentity.h"
#include "Platform/OutsideVersions.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// What a change of the note list touched: notes replaced in place or appended, by their index in the
// list as it is now, or (whole) anything at all. With it go the notes it edited or removed as they
// were before it, and the ids of the notes it made, so that the writer knows the file's versions of
// the notes changed since it was last written (see NotesMerge).
struct NoteListChange {
    bool whole = true;
    std::vector<qsizetype> indices;
    QList<Note> before;
    QList<QUuid> created;

    static NoteListChange wholeList() { return {}; }
    // Nothing changed since the writer was last given the list: it is written as the writer has it.
    static NoteListChange unchanged() {
        NoteListChange change;
        change.whole = false;
        return change;
    }
    static NoteListChange at(qsizetype index) {
        NoteListChange change;
        change.whole = false;
        change.indices = {index};
        return change;
    }
    static NoteListChange edited(qsizetype index, const Note& before) {
        NoteListChange change = at(index);
        change.before = {before};
        return change;
    }
    static NoteListChange added(qsizetype index, const QUuid& id) {
        NoteListChange change = at(index);
        change.created = {id};
        return change;
    }
};

// Encodes and writes "notes.json" and its mirror on a thread of its own, in the order asked, so that
// a commit costs the main thread neither the encoding of a long list nor the disk's wait (each
// atomic write waits for the disk to confirm it).
//
// The writer keeps a list of its own, which it updates from what each write says changed: a change
// of one note hands over that note alone, so the caller's list is never shared with this thread
// and changing it never copies it (a hundred thousand notes take a while to copy). A write still
// waiting when a newer one for the same files arrives takes the newer one's changes too.
//
// Each write encodes the whole list afresh, a piece at a time straight into the files: neither the
// file's bytes nor each note's are kept (with a hundred thousand notes they would be about as
// large as the rest of the application together). When a whole list replaces the writer's copy,
// the memory freed is handed back to the system when releaseFreedMemory() asks for it.
//
// A write that fails (a full disk, a folder that cannot be written) leaves both files as they
// were; the list stays here and is written again after retryInterval, or with the next change,
// until a write succeeds. When neither file could take it, the list goes to the fallback path (a
// folder of Brimwell's own), so that it is on disk somewhere should the process end first; the
// next start takes it back from there, and the next write of either file removes it. Each write has a number,
// and the handler given is told, on this thread, the number of the last write once its list is on disk.
//
// The notes file is never written over a version that someone else wrote since Brimwell last read
// or wrote it (told by its identity: another file, size or modification time; see
// OutsideVersions). That version is read, once its program has stopped writing it, and merged with
// the writer's list by id (NotesMerge) and handed to the outside-change handler; neither file is
// written until a write names that version as merged. When no one listens, or the writer stops
// first, it merges that version into its own list and writes it. The version is checked again at
// the rename itself: one written in the moment between (while the list was encoded) is exchanged
// out of the file's place, kept beside it under a visible name until its merge is written, and
// merged the same way.
class NotesWriter {
public:
    static constexpr std::chrono::milliseconds defaultRetryInterval{10000};
    using Written = std::function<void(quint64 sequence)>;

    // The version of the notes file that Brimwell last read there (nothing: there was no file).
    struct KnownVersion {
        QString path;
        std::optional<FileIdentity> version;
    };
    // Another program's version of the notes file, merged with the writer's list.
    struct OutsideChange {
        QString path;
        FileIdentity version;
        NotesMerge::Result merged;
        QString keptAside; // where that version was kept, when it could be read only in part
    };
    using OutsideChanged = std::function<void(const OutsideChange& change)>;

    // Hands memory the allocator keeps free back to the system (malloc_trim by default).
    using ReleaseMemory = std::function<void()>;

    explicit NotesWriter(std::chrono::milliseconds retryInterval = defaultRetryInterval,
                         ReleaseMemory releaseMemory = {},
                         std::chrono::milliseconds settle = OutsideVersions::defaultSettle);
    ~NotesWriter(); // writes whatever is still waiting

    NotesWriter(const NotesWriter&) = delete;
    NotesWriter& operator=(const NotesWriter&) = delete;

    // Writes the whole list. It is shared until this thread has made a copy of its own moments
    // later. A failure is logged; the mirror replaces its file only after the notes file did. Empty paths
    // write nothing and only hand the list over.
    quint64 write(const QString& path, const QString& mirrorPath, const QList<Note>& notes);
    // Writes the list as the last write left it, with the changed notes taken from notes.
    // beforeWrite, when given, runs on the writer's thread before the files are written, with the
    // list about to be written.
    using BeforeWrite = std::function<void(const QList<Note>& notes)>;
    // Both return the write's number. A write with empty paths is on disk when the next write is.
    // known, when given, names the version of the notes file the list was read from or merged
    // with: the file may be written over that version.
    quint64 write(const QString& path, const QString& mirrorPath, const QList<Note>& notes,
                  const NoteListChange& change, BeforeWrite beforeWrite = {},
                  std::optional<KnownVersion> known = {});
    // Where the list goes when neither the notes file nor the mirror can take it. Set before the
    // first write; empty: nowhere.
    void setFallbackPath(const QString& path) { m_fallbackPath = path; }
    // Called on the writer's thread when the notes file holds another program's version. Set
    // before the first write; an empty handler stops the calls.
    void setOutsideChangeHandler(OutsideChanged handler);
    // Looks, in order after the writes asked for so far, whether another program wrote the notes
    // file since it was last read or written here, without a change of the list: a version to
    // merge goes to the handler; one that only lacks notes of the list gets them written back.
    // Only once the writer holds the list.
    void check(const QString& path, const QString& mirrorPath);
    // Notes emptied from the recycle bin in earlier sessions: another program's version never
    // brings them back. Any thread.
    void rememberPurged(const QSet<QUuid>& ids);
    // Blocks until every write asked for so far is done (or has failed, to be retried), and memory
    // asked to be handed back is. Any thread.
    void waitUntilWritten();
    // The process is ending without its orderly quit (from the quit's last resort, on another
    // thread): another program's version that waits for a merge is merged here, a write that failed
    // is tried once more now, and this returns once every write asked for, before or meanwhile, is
    // on disk or has failed again. No time bound: what was saved is written, however long the disk
    // takes. Any thread.
    void finishAtExit();
    // Called on the writer's thread with the number of the last write whose list is on disk: in the
    // notes file, or in the mirror for writes that go to the mirror alone. Set before the first write.
    // An empty handler stops the calls (the one running, if any, ends first).
    void setWrittenHandler(Written written);
    // The number of the last write whose list is on disk (0: none yet). Any thread.
    quint64 writtenSequence() const { return m_writtenSequence.load(); }
    // Hands back to the system, on the writer's thread once the writes asked for are done, what a
    // whole list replacing the writer's copy freed since the last time (nothing when none did).
    // Not after each such write: the allocator walks its memory with the interface thread's part
    // locked, and on a busy machine a key typed meanwhile waited tens of milliseconds for it. Any
    // thread.
    void releaseFreedMemory();

private:
    struct Job {
        QString path;
        QString mirrorPath;
        std::optional<QList<Note>> whole;              // the whole list, first
        std::vector<std::pair<qsizetype, Note>> notes; // then these notes, in order
        qsizetype size = 0;                            // the list's size after them
        BeforeWrite beforeWrite;
        quint64 sequence = 0;
        QList<Note> before;   // notes edited or removed, as they were
        QList<QUuid> created; // notes made
        std::optional<KnownVersion> known;
        bool checkOnly = false; // no change: only look for another program's version
        bool finalTry = false;  // no change: the process ends, a failed write is tried once more
    };

    quint64 enqueue(Job job);
    void run();
    void apply(Job& job);
    struct Outcome {
        bool written = false;  // the list is on disk (in the notes file, or in the mirror alone)
        bool complete = false; // and so is every file asked for
    };
    Outcome writeFiles(const QString& path, const QString& mirrorPath);
    // Encodes the list into the files, a piece at a time.
    void encodeInto(std::initializer_list<AtomicFileWrite*> files);
    // The list into the fallback path, when neither file took it; whether it is there now.
    bool keepInFallback(const QString& path);
    void removeFallback(const QString& path);
    void writeAndReport(const QString& path, const QString& mirrorPath);
    // Whether the notes file at path may be written now: it is the version last read or written
    // there, or none. Otherwise that version is read and merged (see the class). When it may, the
    // version the write is to replace is in m_expected.
    bool mayWrite(const QString& path);
    // Where another program's version of the notes file is read from.
    enum class Source {
        file,      // the notes file itself
        displaced, // a version exchanged out of the file's place by this writer's last write
        keptAside, // a version kept aside half written, which its program finished since
    };
    // Reads another program's version and merges it; whether the notes file may be written now.
    // Other than from the file itself, the file holds this writer's list already.
    bool takeOutsideVersion(const QString& path, Source source, const QString& readFrom,
                            const FileIdentity& version);
    // A merge handed out is named by a write: it is in the list now.
    void named(const std::optional<FileIdentity>& version);
    OutsideChanged handlerNow();
    void checkNow(const QString& path, const QString& mirrorPath);
    // A merge taken into the writer's own list, when no one else will take it.
    void mergeIntoOwnList(const NotesMerge::Result& merged);
    bool stopping();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_finishing = false; // finishAtExit() was called: no one takes a merge any more
    bool m_releaseAsked = false;
    QSet<QUuid> m_purgedAsked; // for m_base, on the writer's thread
    quint64 m_lastSequence = 0;
    const std::chrono::milliseconds m_retryInterval;
    Written m_written;
    OutsideChanged m_outsideChanged;
    std::atomic<quint64> m_writtenSequence{0};
    // Used on the writer's thread only: the list as of the last write, the number of the last
    // write applied to it, and where a failed write is to be tried again.
    QList<Note> m_notes;
    quint64 m_appliedSequence = 0;
    bool m_listReplaced = false; // since memory was last handed back
    std::optional<std::pair<QString, QString>> m_unwritten;
    // The notes file as last read or written, the notes changed since as they were there, and the
    // other programs' versions handed out, with their merges, until a write names them (with the
    // file, if any, that holds one that was exchanged out of the notes file's place).
    QString m_knownPath;
    OutsideVersions m_versions;
    NotesMerge::Base m_base;
    struct Awaited {
        FileIdentity version; // the version the store names once it merged
        NotesMerge::Result merged;
        bool holdsOurs = false; // the file held this writer's list (nothing of its own to accept)
        QString keptFile;       // a version exchanged out of the file's place, removed once named
    };
    QList<Awaited> m_awaited;
    QStringList m_removeOnceWritten;        // such files, once the list written holds their merge
    quint64 m_ownMerges = 0;                // merges this writer took into its own list
    std::optional<FileIdentity> m_expected; // what the next write of the notes file replaces
    QString m_fallbackPath;
    bool m_fallbackMayExist = true; // from an earlier session, or written since
    const ReleaseMemory m_releaseMemory;
    std::thread m_thread;
};
