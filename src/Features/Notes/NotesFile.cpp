#include "Features/Notes/NotesFile.h"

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
#include <string_view>
#include <unordered_map>

namespace {

const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kPinned = QStringLiteral("pinned");
const QString kDeletedAt = QStringLiteral("deletedAt");
const QString kTags = QStringLiteral("tags");

// Room for the notes of a session beyond the ones read: the first note added must not move a long
// list to a larger block while the user types (an eighth more, at least 64).
qsizetype withRoomToGrow(qsizetype count) {
    return count + std::max<qsizetype>(64, count / 8);
}

// The fast path: simdjson's DOM, with the same rules as decodeNote() and decodeLegacyNote().
namespace fast {

using simdjson::dom::element;
using simdjson::dom::object;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// JsonFile::parseUuid() without the detour through QString. An id is 36 characters, each a hex
// digit or a dash: only 36 bytes of ASCII can be one, and a byte beyond ASCII fails QUuid's parse
// just as its character would.
std::optional<QUuid> parseUuid(std::string_view text) {
    static constexpr std::string_view nil = "00000000-0000-0000-0000-000000000000";
    if (text.size() != nil.size())
        return std::nullopt;
    const QUuid id = QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
    if (id.isNull() && text != nil)
        return std::nullopt;
    return id;
}

// The values of the known keys, each the first of its name as at_key() would find it, read in
// one pass over the object.
struct Fields {
    std::optional<element> id, text, createdAt, updatedAt, pinned, deletedAt, tags;

    explicit Fields(const object& fields) {
        for (const simdjson::dom::key_value_pair field : fields) {
            if (std::optional<element>* slot = slotFor(field.key); slot && !*slot)
                *slot = field.value;
        }
    }

    std::optional<element>* slotFor(std::string_view key) {
        switch (key.size()) {
        case 2:
            return key == "id" ? &id : nullptr;
        case 4:
            return key == "text" ? &text : key == "tags" ? &tags : nullptr;
        case 6:
            return key == "pinned" ? &pinned : nullptr;
        case 9:
            return key == "createdAt"   ? &createdAt
                   : key == "updatedAt" ? &updatedAt
                   : key == "deletedAt" ? &deletedAt
                                        : nullptr;
        default:
            return nullptr;
        }
    }
};

// Present and not null.
bool isPresent(const std::optional<element>& value) {
    return value && !value->is_null();
}

// Tags repeat across notes: one shared string per distinct tag saves an allocation per use.
class TagNames {
public:
    QString operator()(std::string_view name) {
        auto found = m_names.find(name);
        if (found == m_names.end())
            found = m_names.emplace(name, toQString(name)).first;
        return found->second;
    }

private:
    // The views point into the parser's string buffer, which outlives this table.
    std::unordered_map<std::string_view, QString> m_names;
};

std::optional<Note> legacyNote(const Fields& fields) {
    std::string_view id;
    std::string_view text;
    double createdAt = 0;
    if (!fields.id || fields.id->get_string().get(id) || !fields.text ||
        fields.text->get_string().get(text) || !fields.createdAt ||
        fields.createdAt->get_double().get(createdAt))
        return std::nullopt;
    const auto uuid = parseUuid(id);
    if (!uuid)
        return std::nullopt;
    Note note;
    note.id = *uuid;
    note.text = toQString(text);
    note.createdAt = Timestamp(createdAt);
    return note;
}

bool optionalTimestamp(const std::optional<element>& value, std::optional<Timestamp>* out) {
    if (!isPresent(value))
        return true;
    double seconds = 0;
    if (value->get_double().get(seconds))
        return false;
    *out = Timestamp(seconds);
    return true;
}

// Adds the optional values to a note read in the older form; false when one of them is of the
// wrong type, and the note then stays in the older form.
bool addOptionals(const Fields& fields, TagNames& tagNames, Note* note) {
    if (!optionalTimestamp(fields.updatedAt, &note->updatedAt) ||
        !optionalTimestamp(fields.deletedAt, &note->deletedAt))
        return false;
    if (isPresent(fields.pinned) && fields.pinned->get_bool().get(note->pinned))
        return false;
    if (isPresent(fields.tags)) {
        simdjson::dom::array tags;
        if (fields.tags->get_array().get(tags))
            return false;
        note->tags.reserve(qsizetype(tags.size()));
        for (element tag : tags) {
            std::string_view name;
            if (tag.get_string().get(name))
                return false;
            note->tags.append(tagNames(name));
        }
    }
    return true;
}

} // namespace fast

// Nothing when simdjson cannot parse the bytes at all.
std::optional<NotesFile::Decoded> decodeWithSimdjson(QByteArray& bytes) {
    // simdjson reads a little past the end; growing the buffer in place spares it a copy of a file
    // that may be tens of megabytes (load() reads the file with that room already).
    if (bytes.capacity() - bytes.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(bytes.size())))
        return std::nullopt;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), size_t(bytes.size()), false).get(root))
        return std::nullopt;
    NotesFile::Decoded result;
    simdjson::dom::array array;
    if (root.get_array().get(array))
        return result;
    QList<Note> notes;
    notes.reserve(withRoomToGrow(qsizetype(array.size())));
    fast::TagNames tagNames;
    bool sawLegacy = false;
    int unreadable = 0;
    for (simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object)) {
            ++unreadable;
            continue;
        }
        const fast::Fields fields(object);
        std::optional<Note> note = fast::legacyNote(fields);
        if (!note) {
            ++unreadable;
            continue;
        }
        Note full = *note;
        if (fast::addOptionals(fields, tagNames, &full)) {
            notes.append(std::move(full));
        } else {
            sawLegacy = true;
            notes.append(std::move(*note));
        }
    }
    result.form = unreadable  ? NotesFile::Form::Partial
                  : sawLegacy ? NotesFile::Form::Legacy
                              : NotesFile::Form::Current;
    result.unreadable = unreadable;
    result.notes = std::move(notes);
    return result;
}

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
    QByteArray bytes;
    switch (m_file.read(&bytes, qsizetype(simdjson::SIMDJSON_PADDING))) {
    case JsonFile::ReadStatus::Missing:
        return LoadResult::Missing;
    case JsonFile::ReadStatus::Unreadable:
        return LoadResult::Unusable;
    case JsonFile::ReadStatus::Read:
        break;
    }
    Decoded decoded = decode(std::move(bytes));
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
    if (std::optional<Decoded> decoded = decodeWithSimdjson(bytes))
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
    result.notes.reserve(withRoomToGrow(array.size()));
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
