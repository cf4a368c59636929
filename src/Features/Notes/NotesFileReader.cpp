#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesFormat.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);

// simdjson's DOM, with the same rules as NotesFormat::decodeNote() and decodeLegacyNote().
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
            found = m_names.emplace(std::string(name), toQString(name)).first;
        return found->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // The names are copied: the parser's strings last only as long as their piece.
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_names;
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

// Appends the notes of an array as NotesFormat::decode() reads them.
void decodeElements(simdjson::dom::array array, fast::TagNames& tagNames, NotesFormat::Decoded* into,
                    bool* sawLegacy) {
    for (simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object)) {
            ++into->unreadable;
            continue;
        }
        const fast::Fields fields(object);
        std::optional<Note> note = fast::legacyNote(fields);
        if (!note) {
            ++into->unreadable;
            continue;
        }
        Note full = *note;
        if (fast::addOptionals(fields, tagNames, &full)) {
            into->notes.append(std::move(full));
        } else {
            *sawLegacy = true;
            into->notes.append(std::move(*note));
        }
    }
}

NotesFormat::Form formOf(const NotesFormat::Decoded& decoded, bool sawLegacy) {
    return decoded.unreadable ? NotesFormat::Form::Partial
           : sawLegacy        ? NotesFormat::Form::Legacy
                              : NotesFormat::Form::Current;
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

struct NotesFileReader::Parser {
    simdjson::dom::parser dom;
    fast::TagNames tagNames;
};

NotesFileReader::NotesFileReader(qsizetype pieceSize, qsizetype readSize)
    : m_pieceSize(std::max<qsizetype>(1, pieceSize)), m_readSize(std::max<qsizetype>(1, readSize)),
      m_parser(std::make_unique<Parser>()) {}

NotesFileReader::~NotesFileReader() = default;

void NotesFileReader::begin(qsizetype size) {
    m_fileSize = size;
    // Allocated once for the whole read, as is the parser's work space: pieces that come and go in
    // blocks of their own would be scattered between the notes and keep the heap from shrinking.
    m_buffer.resize(std::min(size, m_pieceSize) + 2 * m_readSize + padding);
}

std::span<char> NotesFileReader::room() {
    const qsizetype needed = m_used + m_readSize + padding;
    if (m_buffer.size() < needed)
        m_buffer.resize(std::max(needed, m_buffer.size() * 2)); // one note larger than a piece
    return {m_buffer.data() + m_used, size_t(m_readSize)};
}

bool NotesFileReader::take(qsizetype count) {
    if (m_stage == Stage::failed)
        return false;
    m_used += count;
    if (!scan()) {
        m_stage = Stage::failed;
        return false;
    }
    if (m_lastCut >= m_pieceSize && !parsePiece(m_lastCut)) {
        m_stage = Stage::failed;
        return false;
    }
    return true;
}

bool NotesFileReader::scan() {
    char* data = m_buffer.data();
    qsizetype at = m_scanned;
    while (at < m_used) {
        if (m_inString) {
            // Most of the file is the notes' text: on to the next quote at once. It ends the string
            // unless an odd number of backslashes escapes it; the string's own opening quote, in
            // the buffer still, ends the look back.
            const auto* quote = static_cast<const char*>(std::memchr(data + at, '"', size_t(m_used - at)));
            if (!quote) {
                at = m_used;
                break;
            }
            const qsizetype position = quote - data;
            qsizetype backslashes = 0;
            while (data[position - 1 - backslashes] == '\\')
                ++backslashes;
            m_inString = backslashes % 2 != 0;
            at = position + 1;
            continue;
        }
        const char c = data[at];
        switch (m_stage) {
        case Stage::beforeArray:
            if (isWhitespace(c)) {
                ++at;
                continue;
            }
            if (c != '[')
                return false;
            // The buffer starts at the array, as every piece does.
            std::memmove(data, data + at, size_t(m_used - at));
            m_used -= at;
            at = 1;
            m_stage = Stage::inArray;
            continue;
        case Stage::inArray:
            switch (c) {
            case '"':
                m_inString = true;
                break;
            case '[':
            case '{':
                ++m_depth;
                break;
            case ']':
            case '}':
                if (m_depth > 0) {
                    --m_depth;
                } else if (c == ']') {
                    m_stage = Stage::afterArray;
                    m_arrayEnd = at;
                } else {
                    return false;
                }
                break;
            case ',':
                if (m_depth == 0)
                    m_lastCut = at;
                break;
            default:
                break;
            }
            ++at;
            continue;
        case Stage::afterArray:
            if (!isWhitespace(c))
                return false;
            ++at;
            continue;
        case Stage::failed:
            return false;
        }
    }
    m_scanned = at;
    return true;
}

bool NotesFileReader::parsePiece(qsizetype end) {
    char* data = m_buffer.data();
    const bool atCut = data[end] == ',';
    data[end] = ']';
    const size_t length = size_t(end + 1);
    simdjson::dom::parser& dom = m_parser->dom;
    if (dom.capacity() < length && dom.allocate(std::max(length, size_t(m_pieceSize + m_readSize))))
        return false;
    simdjson::dom::element root;
    simdjson::dom::array array;
    if (dom.parse(data, length, false).get(root) || root.get_array().get(array))
        return false;
    // A cut stands for a comma between two elements: a piece on either side of one holds one.
    if (array.size() == 0 && (atCut || m_cut))
        return false;
    const bool firstPiece = m_bytesParsed == 0;
    decodeElements(array, m_parser->tagNames, &m_decoded, &m_sawLegacy);
    m_bytesParsed += end + 1;
    if (firstPiece && m_fileSize > m_bytesParsed && !m_decoded.notes.isEmpty()) {
        // The whole list's length, guessed from the first piece's: the list grows in place.
        const qsizetype expected =
            qsizetype(double(m_decoded.notes.size()) * double(m_fileSize) / double(m_bytesParsed));
        m_decoded.notes.reserve(NotesFormat::capacityFor(expected));
    }
    if (!atCut)
        return true;
    // What follows the cut becomes the next piece, after a '[' of its own where the comma was.
    m_cut = true;
    const qsizetype shift = end;
    data[end] = '[';
    std::memmove(data, data + end, size_t(m_used - end));
    m_used -= shift;
    m_scanned -= shift;
    if (m_stage == Stage::afterArray)
        m_arrayEnd -= shift;
    m_lastCut = -1;
    return true;
}

std::optional<NotesFormat::Decoded> NotesFileReader::finish() {
    if (m_stage != Stage::afterArray || m_inString || !parsePiece(m_arrayEnd))
        return std::nullopt;
    m_decoded.form = formOf(m_decoded, m_sawLegacy);
    // The guess left room for new notes; a list that outgrew it by much gets room of its own.
    const qsizetype count = m_decoded.notes.size();
    if (m_decoded.notes.capacity() - count < (NotesFormat::capacityFor(count) - count) / 2)
        m_decoded.notes.reserve(NotesFormat::capacityFor(count));
    m_buffer = QByteArray();
    m_parser.reset();
    return std::move(m_decoded);
}

std::optional<NotesFormat::Decoded> NotesFileReader::decode(QByteArrayView bytes, qsizetype pieceSize,
                                                            qsizetype readSize) {
    NotesFileReader reader(pieceSize, readSize);
    reader.begin(bytes.size());
    qsizetype given = 0;
    while (given < bytes.size()) {
        const std::span<char> room = reader.room();
        const qsizetype count = std::min<qsizetype>(qsizetype(room.size()), bytes.size() - given);
        std::memcpy(room.data(), bytes.data() + given, size_t(count));
        given += count;
        if (!reader.take(count))
            return std::nullopt;
    }
    return reader.finish();
}

std::optional<NotesFormat::Decoded> NotesFileReader::read(JsonFile& file, JsonFile::ReadStatus* status) {
    NotesFileReader reader;
    *status = file.read(reader);
    if (*status != JsonFile::ReadStatus::Read)
        return std::nullopt;
    if (std::optional<NotesFormat::Decoded> read = reader.finish())
        return read;
    QByteArray bytes;
    *status = file.read(&bytes, padding);
    if (*status != JsonFile::ReadStatus::Read)
        return std::nullopt;
    return NotesFormat::decode(std::move(bytes));
}

std::optional<NotesFormat::Decoded> NotesFileReader::decodeWhole(QByteArray& bytes) {
    // simdjson reads a little past the end; growing the buffer in place spares it a copy of a file
    // that may be tens of megabytes.
    if (bytes.capacity() - bytes.size() < padding)
        bytes.reserve(bytes.size() + padding);
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(bytes.size())))
        return std::nullopt;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), size_t(bytes.size()), false).get(root))
        return std::nullopt;
    NotesFormat::Decoded result;
    simdjson::dom::array array;
    if (root.get_array().get(array))
        return result;
    result.notes.reserve(NotesFormat::capacityFor(qsizetype(array.size())));
    fast::TagNames tagNames;
    bool sawLegacy = false;
    decodeElements(array, tagNames, &result, &sawLegacy);
    result.form = formOf(result, sawLegacy);
    return result;
}
