#include "Features/Notes/NotesFile.h"

#include "Features/Notes/NotesWriter.h"
#include "Platform/Clock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

namespace {

const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kPinned = QStringLiteral("pinned");
const QString kDeletedAt = QStringLiteral("deletedAt");
const QString kTags = QStringLiteral("tags");

// The fast path: simdjson's DOM, with the same rules as decodeNote() and decodeLegacyNote().
namespace fast {

using simdjson::dom::element;
using simdjson::dom::object;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Present and not null.
bool lookUp(const object& fields, std::string_view key, element* value) {
    return !fields.at_key(key).get(*value) && !value->is_null();
}

std::optional<Note> legacyNote(const object& fields) {
    element value;
    std::string_view id;
    std::string_view text;
    double createdAt = 0;
    if (fields.at_key("id").get(value) || value.get_string().get(id) || fields.at_key("text").get(value) ||
        value.get_string().get(text) || fields.at_key("createdAt").get(value) ||
        value.get_double().get(createdAt))
        return std::nullopt;
    // Ids are few and short: the shared parser keeps one rule for what an id looks like.
    const auto uuid = JsonFile::parseUuid(QJsonValue(toQString(id)));
    if (!uuid)
        return std::nullopt;
    Note note;
    note.id = *uuid;
    note.text = toQString(text);
    note.createdAt = Timestamp(createdAt);
    return note;
}

bool optionalTimestamp(const object& fields, std::string_view key, std::optional<Timestamp>* out) {
    element value;
    if (!lookUp(fields, key, &value))
        return true;
    double seconds = 0;
    if (value.get_double().get(seconds))
        return false;
    *out = Timestamp(seconds);
    return true;
}

std::optional<Note> note(const object& fields, Note note) {
    if (!optionalTimestamp(fields, "updatedAt", &note.updatedAt) ||
        !optionalTimestamp(fields, "deletedAt", &note.deletedAt))
        return std::nullopt;
    element value;
    if (lookUp(fields, "pinned", &value) && value.get_bool().get(note.pinned))
        return std::nullopt;
    if (lookUp(fields, "tags", &value)) {
        simdjson::dom::array tags;
        if (value.get_array().get(tags))
            return std::nullopt;
        for (element tag : tags) {
            std::string_view name;
            if (tag.get_string().get(name))
                return std::nullopt;
            note.tags.append(toQString(name));
        }
    }
    return note;
}

} // namespace fast

// Nothing when simdjson cannot parse the bytes at all.
std::optional<NotesFile::Decoded> decodeWithSimdjson(QByteArray& bytes) {
    // simdjson reads a little past the end; growing the buffer in place spares it a copy of a file
    // that may be tens of megabytes.
    if (bytes.capacity() - bytes.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), size_t(bytes.size()), false).get(root))
        return std::nullopt;
    NotesFile::Decoded result;
    simdjson::dom::array array;
    if (root.get_array().get(array))
        return result;
    QList<Note> notes;
    notes.reserve(qsizetype(array.size()));
    bool sawLegacy = false;
    for (simdjson::dom::element element : array) {
        simdjson::dom::object fields;
        if (element.get_object().get(fields))
            return result;
        std::optional<Note> legacy = fast::legacyNote(fields);
        if (!legacy)
            return result;
        if (std::optional<Note> note = fast::note(fields, *legacy)) {
            notes.append(std::move(*note));
        } else {
            sawLegacy = true;
            notes.append(std::move(*legacy));
        }
    }
    result.form = sawLegacy ? NotesFile::Form::Legacy : NotesFile::Form::Current;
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

} // namespace

NotesFile::NotesFile(QString folderPath, QString mirrorPath)
    : m_file(QDir(folderPath).filePath(fileName())), m_mirrorPath(std::move(mirrorPath)),
      m_writer(std::make_shared<NotesWriter>()) {}

void NotesFile::setFolder(const QString& folderPath) {
    m_file.setPath(QDir(folderPath).filePath(fileName()));
}

NotesFile::LoadResult NotesFile::load(QList<Note>* notes) {
    QByteArray bytes;
    switch (m_file.read(&bytes)) {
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
        qCWarning(lcStorage) << m_file.path()
                             << "holds notes with values of the wrong type; they are read in the older form";
        m_file.markUndecodable();
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case Form::Undecodable:
        m_file.markUndecodable();
        return LoadResult::Unusable;
    }
    return LoadResult::Unusable;
}

void NotesFile::write(const QList<Note>& notes, const Clock& clock) {
    if (m_file.hasUndecodableContent()) {
        m_writer->waitUntilWritten();
        const QByteArray bytes = encode(notes);
        if (m_file.write(bytes, clock))
            JsonFile::writeAtomically(m_mirrorPath, bytes);
        return;
    }
    m_writer->write(m_file.path(), m_mirrorPath, notes);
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
    result.notes.reserve(array.size());
    bool sawLegacy = false;
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return {};
        const QJsonObject object = element.toObject();
        if (auto note = decodeNote(object)) {
            result.notes.append(std::move(*note));
            continue;
        }
        // Decoded note by note: one note with a bad optional value loses only its own extras.
        auto legacy = decodeLegacyNote(object);
        if (!legacy)
            return {};
        sawLegacy = true;
        result.notes.append(std::move(*legacy));
    }
    result.form = sawLegacy ? Form::Legacy : Form::Current;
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
    // The same bytes as the note's element in JsonFile::encodeCompact() of the whole list, so the
    // store can keep each note's encoding and only redo the notes that changed.
    QByteArray bytes = QJsonDocument(toJson(note)).toJson(QJsonDocument::Compact);
    bytes.replace("/", "\\/");
    return bytes;
}

QByteArray NotesFile::encode(const QList<Note>& notes) {
    QList<QByteArray> encoded;
    encoded.reserve(notes.size());
    for (const Note& note : notes)
        encoded.append(encodeNote(note));
    return join(encoded);
}

QByteArray NotesFile::join(const QList<QByteArray>& encodedNotes) {
    qsizetype size = 2 + std::max<qsizetype>(encodedNotes.size() - 1, 0);
    for (const QByteArray& note : encodedNotes)
        size += note.size();
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append('[');
    for (qsizetype i = 0; i < encodedNotes.size(); ++i) {
        if (i > 0)
            bytes.append(',');
        bytes.append(encodedNotes.at(i));
    }
    bytes.append(']');
    return bytes;
}
