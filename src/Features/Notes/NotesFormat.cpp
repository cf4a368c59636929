#include "Features/Notes/NotesFormat.h"

#include "Features/Notes/NotesFileReader.h"
#include "Platform/JsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>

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

NotesFormat::Decoded NotesFormat::decode(QByteArray bytes) {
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

NotesFormat::Decoded NotesFormat::decode(const QJsonArray& array) {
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

std::optional<Note> NotesFormat::decodeLegacyNote(const QJsonObject& object) {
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

std::optional<Note> NotesFormat::decodeNote(const QJsonObject& object) {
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

QJsonObject NotesFormat::toJson(const Note& note) {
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

QByteArray NotesFormat::encodeNote(const Note& note) {
    QByteArray bytes;
    appendNote(&bytes, note);
    return bytes;
}

void NotesFormat::appendNote(QByteArray* out, const Note& note) {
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

QByteArray NotesFormat::encode(const QList<Note>& notes) {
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
