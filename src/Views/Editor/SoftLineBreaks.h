#pragma once

#include <QStringView>
#include <QTextFormat>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// Qt lays out a paragraph of a text document whole after every edit in it, so typing in a line of
// hundreds of thousands of characters would lay out all of them on every key. Such a line is shown
// as several paragraphs of a few thousand characters instead. The separators between these pieces
// are soft: their character format carries `property`, they stand for no character of the note
// text, and the editor leaves them out of the text it gives back, of copies and of deletions.
namespace SoftLineBreaks {

inline constexpr int property = QTextFormat::UserProperty + 0x102;
// Lines longer than this are shown in pieces of about pieceLength characters, cut after a space
// where one is near.
inline constexpr qsizetype longestParagraph = 8192;
inline constexpr qsizetype pieceLength = 4096;

// Whether the separator before block is soft (the block goes on the line of the block before).
bool before(const QTextBlock& block);
// Whether soft breaks were ever put into the document; false means it holds none.
bool mayHold(const QTextDocument& document);

// Inserts text at the cursor in format (replacing a selection), long lines in pieces. Line
// feeds become paragraphs as with QTextCursor::insertText.
void insertText(QTextCursor& cursor, QStringView text, const QTextCharFormat& format);

// Where a piece of a long line ends when it should end near end: after a space shortly before end,
// else at end, never inside a character.
qsizetype cutNear(QStringView line, qsizetype end);
// Ends the cursor's paragraph with a soft separator: what follows goes on the same line.
void insertBreak(QTextCursor& cursor, const QTextCharFormat& format);

// The format with no soft-break mark: typed text and typed line breaks must not take it over from
// a soft separator before them.
QTextCharFormat withoutMark(QTextCharFormat format);

} // namespace SoftLineBreaks
