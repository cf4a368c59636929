/*
 * Converts between note text holding Markdown picture links and a QTextDocument that shows each
 * link as one object-replacement character with an image format. render rebuilds the whole
 * document from text. convertLinks and insertLink turn links typed or inserted into an existing
 * document into pictures, and extract turns a document, or a range of it, back into text by
 * putting each picture's stored link back and rejoining soft-broken lines. Every conversion goes
 * through pictureFormat, which remembers one resource name per location in m_resourceNames.
 * convertLinksInBlock also gives each picture a line of its own.
 */
#include "Views/Editor/MarkdownPictureCodec.h"

#include "Views/Editor/PictureLink.h"
#include "Views/Editor/SoftLineBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

constexpr QChar objectCharacter = QChar::ObjectReplacementCharacter;

// Only a prefilter: text lacking either substring never reaches the pattern.
bool mayHoldLink(const QString& text) {
    return text.contains(QLatin1String("![")) && text.contains(QLatin1String("]("));
}

} // namespace

// Requires the link property, so an image format made elsewhere does not count as a picture, and
// extract leaves it out.
bool MarkdownPictureCodec::isPicture(const QTextFormat& format) {
    return format.isImageFormat() && format.hasProperty(linkProperty);
}

QString MarkdownPictureCodec::locationOf(const QTextFormat& format) {
    return format.stringProperty(locationProperty);
}

QTextImageFormat MarkdownPictureCodec::pictureFormat(QTextDocument& document, const QString& link,
                                                     const QString& location) {
    const PictureLoader::Picture picture = m_loader.picture(location);
    // operator[] inserts an empty name for a new location, so the map's size already counts it:
    // the first location gets ":1", the second ":2". A location seen before keeps its name, and
    // addResource replaces the image stored under it.
    QString& name = m_resourceNames[location];
    if (name.isEmpty())
        name = QStringLiteral("brimwell-picture:%1").arg(m_resourceNames.size());
    // A private scheme, so the document never tries to read the name as a file or address.
    document.addResource(QTextDocument::ImageResource, QUrl(name), picture.image);
    QTextImageFormat format;
    format.setName(name);
    // Shown at the size the loader chose for display, not necessarily the image's own pixel size.
    format.setWidth(picture.shownSize.width());
    format.setHeight(picture.shownSize.height());
    format.setProperty(linkProperty, link);
    format.setProperty(locationProperty, location);
    return format;
}

void MarkdownPictureCodec::render(QTextDocument& document, const QString& text,
                                  const QTextBlockFormat& blockFormat) {
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The first block gets the given block format and an empty character format, so inserted text
    // starts plain.
    cursor.setBlockFormat(blockFormat);
    const QTextCharFormat plain;
    cursor.setBlockCharFormat(plain);
    qsizetype position = 0;
    if (mayHoldLink(text)) {
        auto matches = PictureLink::pattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Text before each match goes through SoftLineBreaks in the plain format. The match
            // becomes one object character whose format keeps the whole match as the link and
            // group 2 as the location.
            if (match.capturedStart() > position)
                SoftLineBreaks::insertText(
                    cursor, QStringView(text).sliced(position, match.capturedStart() - position), plain);
            cursor.insertText(QString(objectCharacter),
                              pictureFormat(document, match.captured(0), match.captured(2)));
            position = match.capturedEnd();
        }
    }
    // The tail after the last match. For text without links, position is still 0 and the whole
    // text goes in here.
    if (position < text.size())
        SoftLineBreaks::insertText(cursor, QStringView(text).sliced(position), plain);
    cursor.endEditBlock();
}

int MarkdownPictureCodec::convertLinksInBlock(QTextDocument& document, const QTextBlock& block) {
    const QString text = block.text();
    if (!mayHoldLink(text))
        return 0;
    QList<QRegularExpressionMatch> matches;
    auto found = PictureLink::pattern().globalMatch(text);
    while (found.hasNext()) {
        QRegularExpressionMatch match = found.next();
        // A link written around a picture already shown is left as it is.
        if (!match.captured(0).contains(objectCharacter))
            matches.append(std::move(match));
    }
    const int blockStart = block.position();
    QTextCursor cursor(&document);
    // From the last link back, so the positions of the earlier ones stay valid.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const int start = blockStart + int(it->capturedStart());
        cursor.setPosition(start);
        cursor.setPosition(start + int(it->capturedLength()), QTextCursor::KeepAnchor);
        cursor.insertText(QString(objectCharacter),
                          pictureFormat(document, it->captured(0), it->captured(2)));
        const QTextBlock current = document.findBlock(start);
        if (start + 1 < current.position() + current.length() - 1) {
            cursor.setPosition(start + 1);
            cursor.insertBlock();
        }
        if (start > current.position()) {
            cursor.setPosition(start);
            cursor.insertBlock();
        }
    }
    // The number of links converted in this block only.
    return int(matches.size());
}

int MarkdownPictureCodec::convertLinks(QTextDocument& document, int from, int to) {
    // Every block that starts at or before to, beginning with the one holding from; only their
    // numbers are kept, because splitting changes the blocks.
    QList<int> blockNumbers;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next())
        blockNumbers.append(block.blockNumber());
    int converted = 0;
    // Later lines first: splitting a line must not move the lines still to be looked at.
    for (auto it = blockNumbers.crbegin(); it != blockNumbers.crend(); ++it)
        converted += convertLinksInBlock(document, document.findBlockByNumber(*it));
    return converted;
}

int MarkdownPictureCodec::insertLink(QTextDocument& document, int position, const QString& link) {
    // characterCount counts the final paragraph separator, so end is the last valid cursor
    // position.
    const int end = document.characterCount() - 1;
    position = std::clamp(position, 0, end);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    // Text before the caret on its line is split off, so the link starts its own line.
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    cursor.insertText(link, QTextCharFormat());
    cursor.insertBlock(); // typing goes on below the picture, and any text after it moves down too
    const int after = cursor.position();
    // after - 1 is the separator ending the link's line, so this is where that line starts.
    // Converting only that line leaves the picture alone on it. The picture and its separator then
    // take two positions: with lineStart 10, typing goes on at 12.
    const int lineStart = document.findBlock(after - 1).position();
    const int converted = convertLinks(document, lineStart, lineStart);
    cursor.endEditBlock();
    // A converted link shrinks to one character.
    return converted > 0 ? lineStart + 2 : after;
}

QString MarkdownPictureCodec::extract(const QTextDocument& document) {
    // This runs on every keystroke. A document without pictures is its raw text with paragraph
    // separators as line feeds, which is one copy instead of a walk over every fragment.
    QString raw = document.toRawText();
    if (raw.contains(QChar::ObjectReplacementCharacter))
        return extract(document, 0, document.characterCount() - 1);
    if (SoftLineBreaks::mayHold(document)) {
        // The pieces of a long line go back together.
        QString joined;
        joined.reserve(raw.size());
        qsizetype from = 0;
        // The first block has nothing before it. For each block continuing a soft break, the
        // separator just before it (block.position() - 1 in the raw text) is dropped, joining the
        // pieces.
        for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
            if (!SoftLineBreaks::before(block))
                continue;
            const qsizetype separator = block.position() - 1;
            joined += QStringView(raw).sliced(from, separator - from);
            from = separator + 1;
        }
        joined += QStringView(raw).sliced(from);
        raw = std::move(joined);
    }
    // The remaining separators end real lines.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

QString MarkdownPictureCodec::extract(const QTextDocument& document, int from, int to) {
    QString result;
    // A guess only: each picture character grows into its whole link.
    result.reserve(to - from + 16);
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each fragment is clipped to the range [from, to).
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (isPicture(format)) {
                const QString link = format.stringProperty(linkProperty);
                // Adjacent pictures with the same format can share one fragment, so the link is
                // written once per character in range.
                for (int i = start; i < end; ++i)
                    result += link;
            } else if (!format.isImageFormat()) {
                const QString text = fragment.text();
                result += (start == fragment.position() && end == fragment.position() + fragment.length())
                              ? text
                              : text.mid(start - fragment.position(), end - start);
            }
            // A picture the editor did not make (it cannot name its source) is left out.
        }
        // A line feed goes out only when this line's separator is inside the range, the line is
        // not the last, and the next line is not a soft-break continuation of this one.
        const int separator = block.position() + block.length() - 1;
        if (block.next().isValid() && separator >= from && separator < to &&
            !SoftLineBreaks::before(block.next()))
            result += QLatin1Char('\n');
    }
    return result;
}
