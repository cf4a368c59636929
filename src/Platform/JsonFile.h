#pragma once

#include "Platform/AtomicFileWrite.h"
#include "Platform/FileIdentity.h"
#include "Platform/Timestamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QUuid>

#include <optional>
#include <span>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

class Clock;

// One JSON file of Brimwell's ("notes.json", "todos.json", "clipboard.json") and the conventions
// they share: upper-case UUID strings, dates as seconds since 2001 as plain numbers, "/" written
// as "\/", compact output, atomic private writes (0600, folders 0700), and a file that could not be
// decoded kept aside (renamed with the date) before anything replaces it. Only a regular file within
// the size cap is ever read: anything else in its place (a FIFO, a folder, a link to a device, a
// file over the cap) is kept aside at once and reads as missing, and the user is told.
class JsonFile {
public:
    enum class ReadStatus { Missing, Unreadable, Read };

    // The cap of the lists of small records ("todos.json", "clipboard.json"): their stores keep
    // what they write well below it.
    static constexpr qint64 defaultMaximumSize = qint64(32) << 20;

    explicit JsonFile(QString path = {}, qint64 maximumSize = defaultMaximumSize);

    QString path() const { return m_path; }
    qint64 maximumSize() const { return m_maximumSize; }
    void setPath(const QString& path);

    // Reads the whole file. A file that exists but cannot be opened counts as undecodable: it will
    // be kept aside before the next write instead of being overwritten. Anything but a regular file
    // within the cap is kept aside now and reads as Missing. spareCapacity: room left free after
    // the bytes, for a parser that reads a little past the end without a copy.
    ReadStatus read(QByteArray* bytes, qsizetype spareCapacity = 0);

    // Takes a file's bytes in order as they are read, so that a large file is never held whole.
    class ByteSink {
    public:
        virtual ~ByteSink() = default;
        // The file's size, before any of its bytes.
        virtual void begin(qsizetype size) = 0;
        // Where the next bytes go; never empty.
        virtual std::span<char> room() = 0;
        // The first count bytes of room() were filled. False stops the reading.
        virtual bool take(qsizetype count) = 0;
    };
    // Reads the file into the sink, after the same checks as read(): Read once every byte was
    // taken, or the sink stopped the reading.
    ReadStatus read(ByteSink& sink);

    // The caller could not decode what read() returned; keep it aside before the next write. The
    // user is told now under which name it will be kept.
    void markUndecodable();
    // The caller read only part of it (some records did not decode); keep the original aside
    // before the next write, and tell the user what was lost and the name it will be kept as.
    void markPartlyRead(const QString& whatWasLost);
    bool hasUndecodableContent() const { return m_keepAsideBeforeWrite; }
    // The version of the file the last read() opened; nothing when it found no file to read.
    std::optional<FileIdentity> readIdentity() const { return m_readIdentity; }
    // The version the last successful write() put in place.
    std::optional<FileIdentity> writtenIdentity() const { return m_writtenIdentity; }
    // The version the next write() is to replace, checked at its rename (see
    // AtomicFileWrite::expectVersion()); after it, what stood there instead, and whether a file
    // system without exchange found the file changed and wrote nothing.
    void expectVersion(std::optional<FileIdentity> version) {
        m_expectsVersion = true;
        m_expected = version;
    }
    std::optional<AtomicFileWrite::Displaced> displaced() const { return m_displaced; }
    bool changedMeanwhile() const { return m_changedMeanwhile; }
    // Where the last write() kept the unreadable original aside (empty: it kept none).
    QString lastKeptAside() const { return m_lastKeptAside; }
    // Whether the last read() found something in the file's place that is no file of ours (a FIFO,
    // a folder, a link to a device or to nothing, a file over the cap), set aside when it could be.
    bool foundUnusable() const { return m_foundUnusable; }

    // Writes atomically (temporary file, then rename), creating missing folders. An undecodable
    // original is first renamed to "<name>.unreadable-<yyyyMMdd-HHmmss>"; when that rename fails
    // nothing is written. Bytes over the cap are never written, as the next read would refuse
    // them: the old file stays. Failures are logged, told to the user and reported as false.
    bool write(const QByteArray& bytes, const Clock& clock);
    // The first part of write(): an undecodable original is renamed aside; false when it could not
    // be (then nothing may replace it).
    bool keepAsideIfUnreadable(const Clock& clock);

    // A file that may hold secrets (copied text) is made readable by its owner only (0600) on
    // every write, also when an older copy was more open.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }
    // Whether read() asks for huge pages for a large file (the default), which a parser that walks
    // the bytes gains from; a page fault may then wait for the kernel to compact memory, for
    // seconds on a busy machine, and hold up the end of the process meanwhile.
    void setHugePages(bool hugePages) { m_hugePages = hugePages; }

    // Helpers for the shared value conventions.
    static QByteArray encodeCompact(const QJsonArray& array);
    static QString uuidString(const QUuid& id);
    static std::optional<QUuid> parseUuid(const QJsonValue& value);
    static QJsonValue timestampValue(Timestamp timestamp);
    static std::optional<Timestamp> parseTimestamp(const QJsonValue& value);

    // Atomic write of raw bytes, creating missing folders (0700). The file is 0600 unless its
    // owner gave it a mode of their own (ownerOnly: 0600 whatever it was). Logs, tells the user and
    // returns false on failure.
    static bool writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false,
                                std::optional<FileIdentity>* written = nullptr);
    // Renames path aside as "<name>.<label>-<yyyyMMdd-HHmmss>[-n]"; returns the new path or an
    // empty string on failure.
    static QString setAside(const QString& path, const QString& label, const QDateTime& now);
    // The name setAside() would give path now.
    static QString freeNameBeside(const QString& path, const QString& label, const QDateTime& now);

private:
    // Marks the file to be kept aside before the next write; the name it will be kept as.
    QString keepAsideLater();

    // The checks before a read: the open file and its size, or -1 with what read() answers.
    int openForReading(ReadStatus* status, qsizetype* size);

    QString m_path;
    qint64 m_maximumSize = defaultMaximumSize;
    std::optional<FileIdentity> m_readIdentity;
    std::optional<FileIdentity> m_writtenIdentity;
    bool m_expectsVersion = false;
    std::optional<FileIdentity> m_expected;
    std::optional<AtomicFileWrite::Displaced> m_displaced;
    bool m_changedMeanwhile = false;
    QString m_lastKeptAside;
    bool m_foundUnusable = false;
    bool m_keepAsideBeforeWrite = false;
    QDateTime m_markedAt; // when the file was found unreadable: the date in its kept name
    bool m_ownerOnly = false;
    bool m_hugePages = true;
};
