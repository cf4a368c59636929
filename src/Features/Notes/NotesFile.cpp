#include "Features/Notes/NotesFile.h"

#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesWriter.h"
#include "Platform/Clock.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kPinned = QStringLiteral("pinned");
const QString kDeletedAt = QStringLiteral("deletedAt");
const QString kTags = QStringLiteral("tags");

bool isAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// An optional date: absent or null is none; anything but a number fails the note.
bool readOptionalTimestamp(const QJsonObject& object, const QString& key, std::optional<Timestamp>* out) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    const auto timestamp = JsonFile::parseTimestamp(value);
    if (!timestamp)
        return false;
    *out = timestamp;
    return true;
}

// Writes a note's object byte for byte as QJsonDocument's compact form of toJson() does, with
// "/" written as "\/", at a small part of its cost: a list of a hundred thousand notes is written
// whole on every change. The keys come in QJsonObject's order (sorted); numbers and strings follow
// QJsonDocument's rules for everything a note normally holds, and what they do not cover (a lone
// surrogate, a date beyond 2^53 seconds or not finite) is left to QJsonDocument itself.
namespace writer {

// Integral numbers below this are written as integers, as QJsonValue holds them.
constexpr double kLargestPlainInteger = 9007199254740992.0; // 2^53

bool appendNumber(QByteArray& out, double value) {
    if (!std::isfinite(value))
        return false;
    if (std::trunc(value) == value) {
        if (std::abs(value) >= kLargestPlainInteger)
            return false;
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(value)).ptr;
        out.append(digits, end - digits);
        return true;
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    return true;
}

char hexDigit(unsigned value) {
    return "0123456789abcdef"[value & 0xf];
}

// The string in quotes: '"', '\\' and '/' escaped, the control characters as their short escapes
// or "\u00xx", everything else as UTF-8. False for a lone surrogate.
bool appendString(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // At most six bytes for each UTF-16 unit ("\u001f"), and the quotes.
    out.resize(start + 2 + 6 * text.size());
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t* source = text.utf16();
    const char16_t* const end = source + text.size();
    while (source != end) {
        const char16_t unit = *source++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\' && unit != u'/') {
                *cursor++ = char(unit);
                continue;
            }
            *cursor++ = '\\';
            switch (unit) {
            case u'"':
            case u'\\':
            case u'/':
                *cursor++ = char(unit);
                break;
            case u'\b':
                *cursor++ = 'b';
                break;
            case u'\f':
                *cursor++ = 'f';
                break;
            case u'\n':
                *cursor++ = 'n';
                break;
            case u'\r':
                *cursor++ = 'r';
                break;
            case u'\t':
                *cursor++ = 't';
                break;
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(unit >> 4);
                *cursor++ = hexDigit(unit);
                break;
            }
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && source != end && QChar::isLowSurrogate(*source)) {
            const char32_t code = QChar::surrogateToUcs4(unit, *source++);
            *cursor++ = char(0xf0 | (code >> 18));
            *cursor++ = char(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else {
            out.resize(start);
            return false;
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
    return true;
}

void appendId(QByteArray& out, const QUuid& id) {
    // 8-4-4-4-12 upper-case hex digits, as JsonFile::uuidString() spells them.
    char text[36];
    char* cursor = text;
    const auto put = [&cursor](quint64 value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *cursor++ = "0123456789ABCDEF"[(value >> shift) & 0xf];
    };
    put(id.data1, 8);
    *cursor++ = '-';
    put(id.data2, 4);
    *cursor++ = '-';
    put(id.data3, 4);
    *cursor++ = '-';
    put(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *cursor++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | id.data4[i];
    put(node, 12);
    out.append('"');
    out.append(text, sizeof text);
    out.append('"');
}

bool appendNote(QByteArray& out, const Note& note) {
    out.append("{\"createdAt\":");
    if (!appendNumber(out, note.createdAt.secondsSinceReferenceDate()))
        return false;
    if (note.deletedAt) {
        out.append(",\"deletedAt\":");
        if (!appendNumber(out, note.deletedAt->secondsSinceReferenceDate()))
            return false;
    }
    out.append(",\"id\":");
    appendId(out, note.id);
    out.append(note.pinned ? ",\"pinned\":true" : ",\"pinned\":false");
    if (!note.tags.isEmpty()) {
        out.append(",\"tags\":[");
        for (qsizetype i = 0; i < note.tags.size(); ++i) {
            if (i > 0)
                out.append(',');
            if (!appendString(out, note.tags.at(i)))
                return false;
        }
        out.append(']');
    }
    out.append(",\"text\":");
    if (!appendString(out, note.text))
        return false;
    if (note.updatedAt) {
        out.append(",\"updatedAt\":");
        if (!appendNumber(out, note.updatedAt->secondsSinceReferenceDate()))
            return false;
    }
    out.append('}');
    return true;
}

} // namespace writer

} // namespace

NotesFile::NotesFile(QString folderPath, QString mirrorPath)
    : m_file(QDir(folderPath).filePath(fileName()), maximumSize), m_documentsCopyPath(mirrorPath),
      m_mirrorPath(std::move(mirrorPath)), m_writer(std::make_shared<NotesWriter>()) {}

void NotesFile::setFolder(const QString& folderPath) {
    m_file.setPath(QDir(folderPath).filePath(fileName()));
    m_mirrorPath = m_documentsCopyPath;
}

NotesFile::LoadResult NotesFile::load(QList<Note>* notes) {
    m_mirrorChecked = m_mirrorPath.isEmpty();
    // Decoded as it is read, so that the file, its parse and the notes are never held at once.
    NotesFileReader reader;
    switch (m_file.read(reader)) {
    case JsonFile::ReadStatus::Missing:
        return LoadResult::Missing;
    case JsonFile::ReadStatus::Unreadable:
        return LoadResult::Unusable;
    case JsonFile::ReadStatus::Read:
        break;
    }
    std::optional<Decoded> read = reader.finish();
    if (!read) {
        // Not a list the pieces could decide: the whole file gets the parsers' verdict.
        QByteArray bytes;
        switch (m_file.read(&bytes, qsizetype(simdjson::SIMDJSON_PADDING))) {
        case JsonFile::ReadStatus::Missing:
            return LoadResult::Missing;
        case JsonFile::ReadStatus::Unreadable:
            return LoadResult::Unusable;
        case JsonFile::ReadStatus::Read:
            break;
        }
        read = decode(std::move(bytes));
    }
    Decoded decoded = std::move(*read);
    switch (decoded.form) {
    case Form::Current:
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case Form::Legacy:
        // Such notes keep only id, text and creation date here, so keep the original bytes.
        m_file.markPartlyRead(QStringLiteral("Some notes were read without their pins, tags or dates"));
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case Form::Partial:
        // Every note that decodes is shown; the original keeps the others.
        m_file.markPartlyRead(decoded.unreadable == 1
                                  ? QStringLiteral("1 note could not be read")
                                  : QStringLiteral("%1 notes could not be read").arg(decoded.unreadable));
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case Form::Undecodable:
        m_file.markUndecodable();
        return LoadResult::Unusable;
    }
    return LoadResult::Unusable;
}

quint64 NotesFile::write(const QList<Note>& notes, const Clock& clock, const NoteListChange& requested) {
    // Until the writer holds a list, it is given the whole one.
    const NoteListChange change = m_writerHasList ? requested : NoteListChange::wholeList();
    m_writerHasList = true;
    // Before the first write after a load, on the writer's thread (reading the mirror takes a while
    // with a long list), the mirror is compared with the list about to be written: the list as
    // loaded with the first change, which can only add notes the mirror cannot hold.
    NotesWriter::BeforeWrite checkMirror;
    if (!m_mirrorChecked) {
        m_mirrorChecked = true;
        const bool nothingLoaded = m_file.hasUndecodableContent();
        checkMirror = [mirrorPath = m_mirrorPath, now = clock.now().toLocalDateTime(),
                       nothingLoaded](const QList<Note>& written) {
            // After a file that did not decode whole, any note in the mirror may be one it lost.
            keepMirrorAsideIfItHoldsMore(mirrorPath, nothingLoaded ? QList<Note>() : written, now);
        };
    }
    if (!m_folderAvailable) {
        // Only the mirror holds the notes until the folder is back.
        return m_writer->write(QString(), m_mirrorPath, notes, change, std::move(checkMirror));
    }
    if (m_file.hasUndecodableContent()) {
        // The original is kept aside before anything replaces it; when it cannot be, neither file is
        // written, and the writer's list only follows, for the writes after this one.
        m_writer->waitUntilWritten();
        if (!m_file.keepAsideIfUnreadable(clock))
            return m_writer->write(QString(), QString(), notes, change, std::move(checkMirror));
    }
    return m_writer->write(m_file.path(), m_mirrorPath, notes, change, std::move(checkMirror));
}

void NotesFile::keepMirrorAsideIfItHoldsMore(const QString& mirrorPath, const QList<Note>& loadedNotes,
                                             const QDateTime& now) {
    JsonFile mirror(mirrorPath, maximumSize);
    QByteArray bytes;
    if (mirror.read(&bytes, qsizetype(simdjson::SIMDJSON_PADDING)) != JsonFile::ReadStatus::Read)
        return; // missing, or kept aside already as not a file of ours
    const Decoded decoded = decode(std::move(bytes));
    QSet<QUuid> loaded;
    loaded.reserve(loadedNotes.size());
    for (const Note& note : loadedNotes)
        loaded.insert(note.id);
    // An undecodable mirror holds what it holds: it is kept as well.
    const bool holdsMore = decoded.form == Form::Undecodable ||
                           std::any_of(decoded.notes.cbegin(), decoded.notes.cend(),
                                       [&loaded](const Note& note) { return !loaded.contains(note.id); });
    if (!holdsMore)
        return;
    const QString keptAt = JsonFile::setAside(mirrorPath, QStringLiteral("kept"), now);
    if (keptAt.isEmpty())
        return;
    qCWarning(lcStorage) << "The mirror" << mirrorPath << "held notes that were not loaded; kept as"
                         << keptAt;
    StorageNotices::report(QStringLiteral("mirror:") + mirrorPath,
                           QStringLiteral("The copy in Documents held notes that were not loaded; it was "
                                          "kept as %1")
                               .arg(keptAt));
}

void NotesFile::setFolderAvailable(bool available) {
    m_folderAvailable = available;
}

void NotesFile::useMirrorAsFile() {
    m_file.setPath(m_mirrorPath);
    m_mirrorPath.clear();
    m_mirrorChecked = true;
}

void NotesFile::waitUntilWritten() {
    m_writer->waitUntilWritten();
}

NotesFile::Decoded NotesFile::decode(QByteArray bytes) {
    if (std::optional<Decoded> decoded = NotesFileReader::decodeWhole(bytes))
        return std::move(*decoded);
    // What the fast parser refuses (integers beyond 64 bits, unpaired surrogate escapes...) gets the
    // general parser's verdict.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    return decode(document.array());
}

NotesFile::Decoded NotesFile::decode(const QJsonArray& array) {
    Decoded result;
    result.notes.reserve(capacityFor(array.size()));
    bool sawLegacy = false;
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            ++result.unreadable;
            continue;
        }
        const QJsonObject object = element.toObject();
        if (auto note = decodeNote(object)) {
            result.notes.append(std::move(*note));
            continue;
        }
        // Decoded note by note: one note with a bad optional value loses only its own extras.
        auto legacy = decodeLegacyNote(object);
        if (!legacy) {
            ++result.unreadable; // one bad note hides no other
            continue;
        }
        sawLegacy = true;
        result.notes.append(std::move(*legacy));
    }
    result.form = result.unreadable ? Form::Partial : sawLegacy ? Form::Legacy : Form::Current;
    return result;
}

std::optional<Note> NotesFile::decodeLegacyNote(const QJsonObject& object) {
    const auto id = JsonFile::parseUuid(object.value(kId));
    const QJsonValue text = object.value(kText);
    const auto createdAt = JsonFile::parseTimestamp(object.value(kCreatedAt));
    if (!id || !text.isString() || !createdAt)
        return std::nullopt;
    Note note;
    note.id = *id;
    note.text = text.toString();
    note.createdAt = *createdAt;
    return note;
}

std::optional<Note> NotesFile::decodeNote(const QJsonObject& object) {
    std::optional<Note> note = decodeLegacyNote(object);
    if (!note)
        return std::nullopt;
    if (!readOptionalTimestamp(object, kUpdatedAt, &note->updatedAt) ||
        !readOptionalTimestamp(object, kDeletedAt, &note->deletedAt))
        return std::nullopt;

    const QJsonValue pinned = object.value(kPinned);
    if (!isAbsent(pinned)) {
        if (!pinned.isBool())
            return std::nullopt;
        note->pinned = pinned.toBool();
    }

    const QJsonValue tags = object.value(kTags);
    if (!isAbsent(tags)) {
        if (!tags.isArray())
            return std::nullopt;
        const QJsonArray tagArray = tags.toArray();
        note->tags.reserve(tagArray.size());
        for (const QJsonValue& tag : tagArray) {
            if (!tag.isString())
                return std::nullopt;
            note->tags.append(tag.toString());
        }
    }
    return note;
}

QJsonObject NotesFile::toJson(const Note& note) {
    QJsonObject object;
    object.insert(kId, JsonFile::uuidString(note.id));
    object.insert(kText, note.text);
    object.insert(kCreatedAt, JsonFile::timestampValue(note.createdAt));
    if (note.updatedAt)
        object.insert(kUpdatedAt, JsonFile::timestampValue(*note.updatedAt));
    object.insert(kPinned, note.pinned);
    if (note.deletedAt)
        object.insert(kDeletedAt, JsonFile::timestampValue(*note.deletedAt));
    if (!note.tags.isEmpty())
        object.insert(kTags, QJsonArray::fromStringList(note.tags));
    return object;
}

QByteArray NotesFile::encodeNote(const Note& note) {
    QByteArray bytes;
    appendNote(&bytes, note);
    return bytes;
}

void NotesFile::appendNote(QByteArray* out, const Note& note) {
    const qsizetype start = out->size();
    if (writer::appendNote(*out, note))
        return;
    // What the writer above leaves to QJsonDocument: the bytes are the element of the note in
    // JsonFile::encodeCompact() of the whole list.
    out->resize(start);
    QByteArray bytes = QJsonDocument(toJson(note)).toJson(QJsonDocument::Compact);
    bytes.replace("/", "\\/");
    out->append(bytes);
}

QByteArray NotesFile::encode(const QList<Note>& notes) {
    QByteArray bytes;
    bytes.append('[');
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (i > 0)
            bytes.append(',');
        appendNote(&bytes, notes.at(i));
    }
    bytes.append(']');
    return bytes;
}
