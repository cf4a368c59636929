#pragma once

#include "Platform/JsonFile.h"
#include "Platform/OutsideVersions.h"
#include "Platform/Timestamp.h"

#include <QByteArray>

#include <QString>
#include <atomic>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Encodes and writes one JSON file on a thread of its own, in the order asked, so an edit costs
// the interface thread neither the encoding of a long list nor the disk's wait. Each write holds
// the whole content (the encoder carries its own copy of the list), so one still waiting when a
// newer one arrives is simply replaced by it. The file keeps JsonFile's rules: atomic writes, and
// an original that could not be read kept aside before the first write.
//
// A write that fails (a full disk) leaves the file as it was; the bytes are kept and written again
// after retryInterval, and a newer write replaces them, until one succeeds. With a fallback path,
// they are also written there at once, so that they are on disk somewhere even if the process ends
// before the file can be written; the owner reads that copy back at its next start.
//
// With an outside-change handler, the file is never written over a version that another program
// wrote since it was last read or written here (told by its identity: another file, size or
// modification time; see OutsideVersions). The write waits; the handler gets that version's bytes,
// once its program has stopped writing it, on the writer's thread, and the owner merges them and
// writes again naming the version it merged. Meanwhile, and when the writer stops first, the bytes
// go to the fallback path. The version is checked again at the rename itself: one written in the
// moment between is exchanged out of the file's place, kept beside it until its merge is written,
// and handed to the handler the same way.
class JsonFileWriter {
public:
    using Encoder = std::function<QByteArray()>;
    static constexpr std::chrono::milliseconds defaultRetryInterval{10000};

    // file: as read by its owner, with whatever it marked (undecodable, partly read).
    explicit JsonFileWriter(JsonFile file, std::chrono::milliseconds retryInterval = defaultRetryInterval,
                            std::chrono::milliseconds settle = OutsideVersions::defaultSettle);
    ~JsonFileWriter(); // writes whatever is still waiting

    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    QString path() const { return m_path; }
    // Where the bytes go while the file cannot be written (its folder made read-only, a drive
    // gone): a copy in a folder of the owner's own. The next write of the file that succeeds
    // removes it. Set before the first write.
    void setFallbackPath(const QString& path) { m_fallbackPath = path; }
    // The file on disk turned out unreadable after all: keep it aside before writing over it. Any
    // thread; never waits for a write under way.
    void markUndecodable();
    // Each write asked for is a save of the user's, whose failure is told though the same failure
    // was told before (retries stay quiet). Off for a file written on its own while the user types
    // (the stored draft), whose failure is told once while it lasts. Set before the first write.
    void setTellsEachFailure(bool tells) { m_tellsEachFailure = tells; }

    using OutsideChanged = std::function<void(const QByteArray& bytes, const FileIdentity& version)>;
    // Set before the first write; an empty handler stops the calls (the versions are still checked).
    void setOutsideChangeHandler(OutsideChanged handler);

    // encode runs on the writer's thread; now dates a kept-aside original. A failure is logged by
    // JsonFile and tried again later. accepting: the version of the file the owner merged with,
    // which this write may replace. Returns the write's number.
    quint64 write(Encoder encode, Timestamp now, std::optional<FileIdentity> accepting = {});
    // Looks, after the write under way, whether another program wrote the file since it was last
    // read or written here: its version goes to the handler as above.
    void check();
    // The owner merged that version and found nothing to change: it is taken as read, and a
    // write that waited for it is made now. Never waits for a write under way.
    void accept(const FileIdentity& version);
    // The number of the last write asked for, and of the last one whose bytes are in the file.
    quint64 lastSequence();
    quint64 writtenSequence() const { return m_writtenSequence.load(); }
    // Blocks until every write asked for so far is done; true when the last of them succeeded.
    bool waitUntilWritten();
    // The process is ending without its orderly quit (from the quit's last resort, on another
    // thread): a write that failed, or waits for a merge that no one will make now, is tried once
    // more at once (into the fallback when the file cannot take it), and this returns once every
    // write asked for, before or meanwhile, is done. No time bound: what was saved is written,
    // however long the disk takes. Any thread.
    void finishAtExit();
    // Whether what was last asked for is on disk (false while a failed write waits to be retried).
    bool isWritten();

private:
    struct Job {
        Encoder encode;
        Timestamp now;
        std::optional<FileIdentity> accepting;
        quint64 sequence = 0;
    };
    struct Unwritten {
        QByteArray bytes;
        Timestamp now;
        quint64 sequence = 0;
    };
    void run();
    bool writeNow(const QByteArray& bytes, Timestamp now, const std::optional<FileIdentity>& accepting = {});
    // With the file's lock held: whether the file may be written over (see the class). When it may,
    // the version the write is to replace is in m_expected.
    bool mayWrite();
    // Where another program's version is read from: the file, a version exchanged out of its place
    // by the last write, or a version kept aside half written that its program finished since.
    enum class Source { file, displaced, keptAside };
    // With the file's lock held: hands another program's version to the handler; whether the file
    // may be written now.
    bool takeOutsideVersion(Source source, const QString& readFrom);
    // Renames a version of another program's beside the file; its new name, or empty.
    QString keepBeside(const QString& from, const QString& label);
    static bool isWholeList(const QByteArray& bytes);
    // The write with this number is on disk.
    void markWritten(quint64 sequence);
    OutsideChanged handlerNow();
    // With the file's lock held: what markUndecodable() and accept() asked for since.
    void takeAsked();
    // With the file's lock held. tell: the user is told (the file cannot be written).
    void keepInFallback(const QByteArray& bytes, bool tell = true);
    void removeFallback();

    const QString m_path;
    const std::chrono::milliseconds m_retryInterval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_finishing = false;     // finishAtExit() was called: no one takes a merge any more
    bool m_finalTryAsked = false; // and a failed write is to be tried once more now
    bool m_checkAsked = false;
    bool m_tellsEachFailure = false;
    bool m_undecodableAsked = false;
    std::optional<FileIdentity> m_accepted;
    bool m_lastWritten = true;
    // What the last write failed to put on disk, to be written again. Used on the writer's thread.
    std::optional<Unwritten> m_unwritten;
    quint64 m_lastSequence = 0;
    std::atomic<quint64> m_writtenSequence{0};
    OutsideChanged m_outsideChanged;
    // The file has a lock of its own, so a write waiting on the disk never holds up write().
    std::mutex m_fileMutex;
    JsonFile m_file;
    QString m_fallbackPath;
    QByteArray m_inFallback; // what the fallback holds, once written
    // The versions of the file: the one last read or written here, and another program's version
    // handed to the handler. Checked only once a handler was set.
    bool m_checksVersions = false;
    OutsideVersions m_versions;
    std::optional<FileIdentity> m_expected; // what the next write replaces
    QString m_mergingFile; // a version exchanged out of the file's place, kept until its merge is written
    QString m_mergedFile;  // and removed once the write that holds the merge is on disk
    // The last write on disk while a merge was out: the owner tells changes made since the file was
    // written by this number, and the version merged still lacks those changes.
    std::optional<quint64> m_heldSequence;
    std::thread m_thread;
};
