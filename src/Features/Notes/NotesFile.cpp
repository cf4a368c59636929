#include "Features/Notes/NotesFile.h"

#include "Platform/Clock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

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

} // namespace

NotesFile::NotesFile(QString folderPath, QString mirrorPath)
    : m_file(QDir(folderPath).filePath(fileName())), m_mirrorPath(std::move(mirrorPath)) {}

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
    Decoded decoded = decode(bytes);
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

bool NotesFile::write(const QByteArray& bytes, const Clock& clock) {
    if (!m_file.write(bytes, clock))
        return false;
    JsonFile::writeAtomically(m_mirrorPath, bytes);
    return true;
}

NotesFile::Decoded NotesFile::decode(const QByteArray& bytes) {
    Decoded result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return result;

    const QJsonArray array = document.array();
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
