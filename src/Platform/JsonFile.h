#pragma once

#include "Platform/Timestamp.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QUuid>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

class Clock;

// One JSON file of Brimwell's ("notes.json", "todos.json", "clipboard.json") and the conventions
// they share: upper-case UUID strings, dates as seconds since 2001 as plain numbers, "/" written
// as "\/", compact output, atomic writes, and a file that could not be decoded kept aside (renamed
// with the date) before anything replaces it.
class JsonFile {
public:
    enum class ReadStatus { Missing, Unreadable, Read };

    explicit JsonFile(QString path = {});

    QString path() const { return m_path; }
    void setPath(const QString& path);

    // Reads the whole file. A file that exists but cannot be opened counts as undecodable: it will
    // be kept aside before the next write instead of being overwritten. spareCapacity: room left
    // free after the bytes, for a parser that reads a little past the end without a copy.
    ReadStatus read(QByteArray* bytes, qsizetype spareCapacity = 0);

    // The caller could not decode what read() returned; keep it aside before the next write.
    void markUndecodable();
    bool hasUndecodableContent() const { return m_keepAsideBeforeWrite; }

    // Writes atomically (temporary file, then rename), creating missing folders. An undecodable
    // original is first renamed to "<name>.unreadable-<yyyyMMdd-HHmmss>"; when that rename fails
    // nothing is written. Failures are logged and reported as false.
    bool write(const QByteArray& bytes, const Clock& clock);

    // A file that may hold secrets (copied text) is made readable by its owner only (0600) on
    // every write, also when an older copy was more open.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

    // Helpers for the shared value conventions.
    static QByteArray encodeCompact(const QJsonArray& array);
    static QString uuidString(const QUuid& id);
    static std::optional<QUuid> parseUuid(const QJsonValue& value);
    static QJsonValue timestampValue(Timestamp timestamp);
    static std::optional<Timestamp> parseTimestamp(const QJsonValue& value);

    // Atomic write of raw bytes, creating missing folders. Logs and returns false on failure.
    static bool writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);
    // Renames path aside as "<name>.<label>-<yyyyMMdd-HHmmss>[-n]"; returns the new path or an
    // empty string on failure.
    static QString setAside(const QString& path, const QString& label, const QDateTime& now);

private:
    QString m_path;
    bool m_keepAsideBeforeWrite = false;
    bool m_ownerOnly = false;
};
