#pragma once

#include "Platform/FileIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// An atomic write whose bytes come in pieces, so that a large file never has to be whole in
// memory: the bytes go to a temporary file beside the path, which replaces the file only when
// commit() succeeds. The new file keeps the old one's owner, group and mode (less the group and
// other bits of a mode nobody chose, see PrivateFiles::keepOwnership); a new file is 0600, and
// ownerOnly makes it 0600 whatever the old one was. Missing folders are created (0700). A failure
// is logged and the user is told, once.
//
// Every step is checked: each write(2), the last bytes flushed at commit, the fdatasync, the
// rename and the fsync of the folder that makes the rename last. Whatever fails (a full disk, an
// I/O error), the temporary file is discarded and the file stays as it was; nothing half written
// ever takes its place.
//
// A path that is a symbolic link (a file kept in a synced folder and linked into place) is written
// through: the file the link leads to is replaced, atomically, in its own folder, and the link stays
// a link. Links are followed as the system follows them (a relative one from the real folder it
// sits in, however that folder was reached). A link whose file is not there yet gets it made, where
// its folder is there; a link into a folder that is not there (a drive not mounted) fails the write
// rather than making that folder.
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(const QString& path, bool ownerOnly = false);
    ~AtomicFileWrite(); // an uncommitted write leaves the file as it was

    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    // False when the temporary file could not be made (already reported).
    bool isOpen() const { return m_fd >= 0; }
    // Appends bytes. After a failure nothing more is written and commit() reports it.
    void write(QByteArrayView bytes);
    // Replaces the file with what was written, waiting for the disk; false (reported) on failure.
    bool commit();
    // Why the write failed, once it has.
    QString errorString() const { return m_error; }
    // The file the bytes go to: the path, or the file its links lead to.
    QString targetPath() const { return m_target; }
    // The version of the file that commit() put in place; nothing before it succeeded.
    std::optional<FileIdentity> writtenIdentity() const { return m_written; }

    // The version of the file this write is to replace, as its writer last read or wrote it
    // (nothing: no file). commit() then checks it at the rename itself, not moments before: the new
    // file takes the old one's place in one atomic exchange, and a version another program wrote
    // meanwhile is not lost but kept beside the file, for the writer to merge (displaced()).
    void expectVersion(std::optional<FileIdentity> version);
    struct Displaced {
        QString path;         // where it is kept: a hidden name beside the file
        FileIdentity version; // as it was in the file's place
    };
    // After commit(): what stood in the file's place instead of the expected version.
    std::optional<Displaced> displaced() const { return m_displaced; }
    // The commit did not replace the file because another program changed it meanwhile, on a file
    // system that cannot exchange two files: nothing was lost, and nothing is told; the writer looks
    // at the new version and writes again.
    bool changedMeanwhile() const { return m_changedMeanwhile; }

    // The file a write to path replaces: path itself, or the end of the chain of symbolic links that
    // starts there (which need not exist yet), in its real folder. Nothing when the links go round
    // in a loop.
    static std::optional<QString> resolveLinks(const QString& path);

    // The steps at which a write can fail, for tests that make it fail there.
    enum class Step {
        FirstWrite, // the first bytes handed to the file
        LaterWrite, // bytes handed after some were written
        Flush,      // the last bytes, written at commit
        Sync,       // fdatasync
        Replace,    // the rename over the file
        SyncFolder, // the fsync of the folder after the rename
    };
    // Test seam: asked before each step of every write in the process; a non-zero errno makes the
    // step fail as the system call would have. It may also block, to hold a write back. An empty
    // function removes it.
    using Fault = std::function<int(Step step, const QString& path)>;
    static void setFault(Fault fault);
    // The errno that the fault asks for at this step of writing path, or 0. Code that writes files
    // the same way by itself (the folder copy) asks it too, so tests can make it fail as well.
    static int injectedError(Step step, const QString& path);

private:
    bool open(bool ownerOnly);
    bool writeOut(const char* data, qsizetype size, bool flushing);
    // fsync of the target's folder: 0, or the errno.
    int syncFolder();
    // The temporary file takes the target's place, checking the expected version: 0, or the errno.
    int replaceExpected();
    bool fail(const QString& error);
    void discard();

    QString m_path;
    QString m_target;
    int m_fd = -1;
    QByteArray m_tempPath; // a named temporary file, when the file system has no unnamed ones
    QByteArray m_buffer;
    bool m_wroteAny = false;
    std::optional<FileIdentity> m_written;
    bool m_checksVersion = false;
    std::optional<FileIdentity> m_expected;
    std::optional<Displaced> m_displaced;
    bool m_changedMeanwhile = false;
    QString m_error;
};
