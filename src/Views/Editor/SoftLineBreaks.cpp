#include "Views/Editor/SoftLineBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

namespace SoftLineBreaks {

namespace {
const char* const holdsMarks = "brimwell.softLineBreaks";
// How far back from a piece's end a space is looked for.
constexpr qsizetype spaceSearch = 256;

void insertLine(QTextCursor& cursor, QStringView line, const QTextCharFormat& format) {
    if (line.size() <= longestParagraph) {
        cursor.insertText(line.toString(), format);
        return;
    }
    QTextCharFormat soft = format;
    soft.setProperty(property, true);
    cursor.document()->setProperty(holdsMarks, true);
    qsizetype start = 0;
    while (line.size() - start > pieceLength) {
        qsizetype end = start + pieceLength;
        for (qsizetype i = end; i > end - spaceSearch; --i) {
            if (line[i - 1].isSpace()) {
                end = i;
                break;
            }
        }
        cursor.insertText(line.sliced(start, end - start).toString(), format);
        cursor.insertBlock(cursor.blockFormat(), soft);
        start = end;
    }
    cursor.insertText(line.sliced(start).toString(), format);
}
} // namespace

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
