#pragma once

#include "Features/Notes/Note.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <optional>

// The notes file's format: the whole note list as one compact JSON array, one object per note in
// list order, with the keys "id", "text", "createdAt", "updatedAt", "pinned", "deletedAt" and
// "tags". Absent optionals are left out, except "pinned", which is always written.
class NotesFormat {
public:
    enum class Form {
        Current,     // every note decoded in the current form
        Legacy,      // some notes only decoded in the older id/text/createdAt form
        Partial,     // some elements are no note at all (no valid id, text or createdAt)
        Undecodable, // nothing usable: not JSON, or not an array
    };
    struct Decoded {
        Form form = Form::Undecodable;
        QList<Note> notes;
        int unreadable = 0; // elements that did not decode as a note and were left out
    };

    // The codec. A note decodes when "id", "text" and "createdAt" are present and valid and every
    // other known key that is present (and not null) holds a value of the right type; a note that
    // fails only in those other keys is read in the older form (id, text, createdAt).
    static Decoded decode(QByteArray bytes);
    // The same rules over an array that QJsonDocument parsed.
    static Decoded decode(const QJsonArray& array);
    static std::optional<Note> decodeNote(const QJsonObject& object);
    static std::optional<Note> decodeLegacyNote(const QJsonObject& object);
    static QJsonObject toJson(const Note& note);
    // One note's object exactly as it appears inside the file: the bytes of its element in
    // JsonFile::encodeCompact() of the list's toJson() objects.
    static QByteArray encodeNote(const Note& note);
    static void appendNote(QByteArray* out, const Note& note);
    static QByteArray encode(const QList<Note>& notes);
    // The room a list read from the file keeps for the notes of a session: the first note added
    // must not move a long list to a larger block while the user types (an eighth more, at least 64).
    static qsizetype capacityFor(qsizetype count) { return count + std::max<qsizetype>(64, count / 8); }
};
