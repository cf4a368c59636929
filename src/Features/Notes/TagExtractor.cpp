#include "Features/Notes/TagExtractor.h"

#include <QList>

#include <algorithm>
#include <utility>

// A hand-written scanner rather than two regular expressions: it runs on every save and over every
// note of a large list in the benchmarks, and it gives exactly the matches of
// "https?://[^\s]+" (ICU whitespace) and "#([a-zA-Z0-9]+[a-zA-Z0-9_-]*)", counted in UTF-16 code
// units like every QString position.
namespace {

bool isAsciiAlphanumeric(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isTagCharacter(char16_t c) {
    return isAsciiAlphanumeric(c) || c == u'-' || c == u'_';
}

// ICU's \s: tab, line feed, form feed, carriage return and the separators (Unicode category Z).
bool isRegexWhitespace(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r')
        return true;
    if (u < 0x80)
        return u == u' ';
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// A surrogate pair counts as one character of the text, but its halves are never whitespace, so a
// code-unit scan gives the same ranges.
QList<std::pair<qsizetype, qsizetype>> webAddressRanges(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const qsizetype length = text.size();
    const QChar* data = text.constData();
    qsizetype from = 0;
    while (from < length) {
        const qsizetype start = text.indexOf(QLatin1StringView("http"), from);
        if (start < 0)
            break;
        qsizetype position = start + 4;
        if (position < length && data[position] == u's')
            ++position;
        if (length - position >= 3 && data[position] == u':' && data[position + 1] == u'/' &&
            data[position + 2] == u'/') {
            position += 3;
            qsizetype end = position;
            while (end < length && !isRegexWhitespace(data[end]))
                ++end;
            if (end > position) {
                ranges.append({start, end});
                from = end;
                continue;
            }
        }
        from = start + 1;
    }
    return ranges;
}

bool overlapsAny(qsizetype start, qsizetype end, const QList<std::pair<qsizetype, qsizetype>>& ranges) {
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [&](const auto& range) { return start < range.second && range.first < end; });
}

QStringView trimPunctuation(QStringView name) {
    const auto isPunctuation = [](QChar c) { return QStringView(u",.:;!?").contains(c); };
    while (!name.isEmpty() && isPunctuation(name.front()))
        name = name.mid(1);
    while (!name.isEmpty() && isPunctuation(name.back()))
        name.chop(1);
    return name;
}

} // namespace

namespace TagExtractor {

QStringList extractTags(const QString& text) {
    QStringList tags;
    if (text.isEmpty() || !text.contains(u'#'))
        return tags;

    const QList<std::pair<qsizetype, qsizetype>> webRanges = webAddressRanges(text);
    const qsizetype length = text.size();
    const QChar* data = text.constData();
    qsizetype from = 0;
    while (from < length) {
        const qsizetype hash = text.indexOf(u'#', from);
        if (hash < 0)
            break;
        const qsizetype nameStart = hash + 1;
        if (nameStart >= length || !isAsciiAlphanumeric(data[nameStart].unicode())) {
            from = hash + 1;
            continue;
        }
        qsizetype nameEnd = nameStart + 1;
        while (nameEnd < length && isTagCharacter(data[nameEnd].unicode()))
            ++nameEnd;
        from = nameEnd;

        if (overlapsAny(hash, nameEnd, webRanges))
            continue;
        if (hash > 0 && data[hash - 1] == u'\\')
            continue;
        const QStringView name = trimPunctuation(QStringView(text).mid(nameStart, nameEnd - nameStart));
        if (name.isEmpty())
            continue;
        tags.append(name.toString().toLower());
    }

    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

} // namespace TagExtractor
