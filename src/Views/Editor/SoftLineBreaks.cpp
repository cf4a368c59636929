/*
 * Inserts text into a QTextDocument so that any line longer than longestParagraph is split into
 * paragraphs of about pieceLength characters, each followed by a block break whose character
 * format carries `property`. insertText splits the text at line feeds and hands each line to
 * insertLine, which asks cutNear where each piece ends and ends it with insertBreak. insertBreak
 * also sets a property on the document, which mayHold reads, and before reads the mark back from a
 * block.
 */
#include "Views/Editor/SoftLineBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

namespace SoftLineBreaks {

namespace {
// Set by insertBreak and never cleared here, so once a soft break has gone in, mayHold stays true
// for that document.
const char* const holdsMarks = "brimwell.softLineBreaks";
// How far back from a piece's end a space is looked for.
constexpr qsizetype spaceSearch = 256;

// Only a line over longestParagraph is cut. For a 10000-character line with no spaces, the pieces
// are 0..4096 and 4096..8192, each followed by a soft break, and the last 1808 characters go in
// after the loop. A line of exactly 8192 goes in whole.
void insertLine(QTextCursor& cursor, QStringView line, const QTextCharFormat& format) {
    qsizetype start = 0;
    if (line.size() > longestParagraph) {
        while (line.size() - start > pieceLength) {
            const qsizetype end = start + cutNear(line.sliced(start), pieceLength);
            cursor.insertText(line.sliced(start, end - start).toString(), format);
            insertBreak(cursor, format);
            start = end;
        }
    }
    cursor.insertText(line.sliced(start).toString(), format);
}
} // namespace

// The scan checks the 256 characters before end and returns the index just after the nearest
// space, so the space stays at the end of the earlier piece.
qsizetype cutNear(QStringView line, qsizetype end) {
    end = std::min(end, line.size());
    for (qsizetype i = end; i > std::max<qsizetype>(0, end - spaceSearch); --i) {
        if (line[i - 1].isSpace())
            return i;
    }
    // Never between the two halves of a character.
    if (end > 1 && end < line.size() && line[end - 1].isHighSurrogate())
        --end;
    return end;
}

// The new block keeps the current block format, so the piece looks like the same paragraph. The
// mark goes on the new block's character format, which is what before reads.
void insertBreak(QTextCursor& cursor, const QTextCharFormat& format) {
    QTextCharFormat soft = format;
    soft.setProperty(property, true);
    cursor.document()->setProperty(holdsMarks, true);
    cursor.insertBlock(cursor.blockFormat(), soft);
}

// The first block, at position 0, has no separator before it.
bool before(const QTextBlock& block) {
    return block.isValid() && block.position() > 0 && block.charFormat().boolProperty(property);
}

bool mayHold(const QTextDocument& document) {
    return document.property(holdsMarks).toBool();
}

void insertText(QTextCursor& cursor, QStringView text, const QTextCharFormat& format) {
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (text.size() <= longestParagraph) {
        cursor.insertText(text.toString(), format);
        return;
    }
    qsizetype start = 0;
    // Uses <= so that text ending in a line feed still gets a last, empty pass, and the final line
    // feed is followed by an empty line.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        insertLine(cursor, text.sliced(start, end - start), format);
        if (end < text.size())
            cursor.insertText(QStringLiteral("\n"), format);
        start = end + 1;
    }
}

QTextCharFormat withoutMark(QTextCharFormat format) {
    format.clearProperty(property);
    return format;
}

} // namespace SoftLineBreaks
