#pragma once

#include "Platform/Timestamp.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One copied text of the clipboard history.
struct ClipboardEntry {
    QUuid id;     // kept when the entry moves or is stamped again
    QString text; // exactly as copied: not trimmed, no length limit
    bool pinned = false;
    Timestamp copiedAt; // when the text was (last) copied

    bool operator==(const ClipboardEntry&) const = default;
};

Q_DECLARE_METATYPE(ClipboardEntry)

// "clipboard.json": one compact JSON array of {"id", "text", "pinned", "copiedAt"}, ids in
// upper-case UUID form, dates as ISO 8601 UTC to the whole second with "Z", "/" escaped.
namespace ClipboardFile {

QByteArray encode(const QList<ClipboardEntry>& entries);
// The bytes an entry takes in the file at most (its element and the comma before it), counted
// without encoding it: UTF-8 with the JSON escapes.
qint64 storedSize(const ClipboardEntry& entry);
// The bytes of the text alone as the user knows it (UTF-8), for telling its size.
qint64 textSize(const QString& text);
// The whole list, or nothing when any element lacks a key, has a wrong type or an unreadable date
// (a fractional second included). error says what was wrong.
std::optional<QList<ClipboardEntry>> decode(const QByteArray& bytes, QString* error = nullptr);

QString formatDate(Timestamp timestamp);
std::optional<Timestamp> parseDate(const QString& text);

} // namespace ClipboardFile
