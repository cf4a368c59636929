#pragma once

#include "Features/Notes/NotesFormat.h"
#include "Platform/JsonFile.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <span>

// Decodes "notes.json" while it is read, a piece of its array at a time, so that reading never holds
// the whole file, its parse tree and the note list at once: only the notes decoded so far, the piece
// being read (about a megabyte) and the parser's work space for it. A list of 100,000 notes is some
// 33 MB of file, and its parse tree takes about as much again.
//
// The top-level array is cut between its elements, and each piece is parsed as an array of its own,
// so every byte is checked as the whole file's parse would check it. What the pieces cannot stand
// for (no array at the top, something after it, JSON the fast parser refuses) ends the reading
// undecided, and the caller decodes the whole file instead: such a file is never a large one of ours.
class NotesFileReader final : public JsonFile::ByteSink {
public:
    // The size of a piece parsed at once (a longer note makes a longer piece) and of each read.
    static constexpr qsizetype defaultPieceSize = qsizetype(1) << 20;
    static constexpr qsizetype defaultReadSize = qsizetype(256) << 10;

    explicit NotesFileReader(qsizetype pieceSize = defaultPieceSize, qsizetype readSize = defaultReadSize);
    ~NotesFileReader() override;

    void begin(qsizetype size) override;
    std::span<char> room() override;
    bool take(qsizetype count) override;

    // Once every byte was given: what the whole file decodes to, or nothing when the pieces could not
    // decide it.
    std::optional<NotesFormat::Decoded> finish();

    // The bytes given at once, as the file (the tests give every size of piece and read).
    static std::optional<NotesFormat::Decoded> decode(QByteArrayView bytes,
                                                      qsizetype pieceSize = defaultPieceSize,
                                                      qsizetype readSize = defaultReadSize);
    // The whole file parsed at once; nothing when the fast parser cannot parse it at all.
    static std::optional<NotesFormat::Decoded> decodeWhole(QByteArray& bytes);
    // Reads and decodes a notes file a piece at a time; a file the pieces cannot decide is read
    // whole and gets the parsers' verdict. Nothing when it gave no bytes (status says why).
    static std::optional<NotesFormat::Decoded> read(JsonFile& file, JsonFile::ReadStatus* status);

private:
    struct Parser;

    // Follows the array's structure over the bytes not looked at yet; false for what is no array.
    bool scan();
    // Parses the elements before the cut at `end` (a comma between elements, or the array's end).
    bool parsePiece(qsizetype end);

    qsizetype m_pieceSize;
    qsizetype m_readSize;
    qsizetype m_fileSize = 0;
    qsizetype m_bytesParsed = 0;
    // The bytes of the piece being gathered: from the array's '[' (or the cut before them) on.
    QByteArray m_buffer;
    qsizetype m_used = 0;
    qsizetype m_scanned = 0;
    qsizetype m_lastCut = -1; // the last comma between elements in m_buffer
    qsizetype m_arrayEnd = -1;
    enum class Stage { beforeArray, inArray, afterArray, failed } m_stage = Stage::beforeArray;
    int m_depth = 0; // inside the top-level array's elements
    bool m_inString = false;
    bool m_cut = false; // the array was cut at least once
    std::unique_ptr<Parser> m_parser;
    NotesFormat::Decoded m_decoded;
    bool m_sawLegacy = false;
};
