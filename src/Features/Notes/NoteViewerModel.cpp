/*
 * Works out, from a note's raw text, what the viewer shows: lines and paragraphs split at any
 * line-break character, a title from the first non-blank line, a preview from everything after the
 * first break, the full text and its web links. Title and preview read at most shownLength
 * characters past their starting point. Every shown string has its picture links removed by
 * PictureLink before it is trimmed. links runs two patterns in turn and drops any match
 * overlapping one already kept.
 */
#include "Features/Notes/NoteViewerModel.h"

#include "Views/Editor/PictureLink.h"

#include <QRegularExpression>

namespace {

// Each character counts on its own, so a CRLF pair is two breaks and "a\r\nb" splits into "a", ""
// and "b".
bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0085) ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Titles and previews show a line or two: only this much of a note is looked at for them, so a note
// of megabytes lists as fast as a short one.
constexpr qsizetype shownLength = 4096;

} // namespace

QStringList NoteViewerModel::lines(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            result.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The tail after the last break is always added, so "" gives one empty line and "a\n" gives
    // "a" and "".
    result.append(text.mid(start));
    return result;
}

QList<QStringList> NoteViewerModel::paragraphs(const QString& text) {
    QList<QStringList> result;
    // An all-blank text gives no paragraphs rather than one empty one.
    if (text.trimmed().isEmpty())
        return result;
    QStringList current;
    for (const QString& line : lines(text)) {
        if (!line.trimmed().isEmpty()) {
            current.append(line);
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QString NoteViewerModel::title(const QString& text) {
    // Leading whitespace is skipped before the shownLength window is cut, so 5000 spaces followed
    // by "Hi" still give the title "Hi".
    qsizetype firstWord = 0;
    while (firstWord < text.size() && text.at(firstWord).isSpace())
        ++firstWord;
    const QList<QStringList> all = paragraphs(text.mid(firstWord, shownLength));
    if (all.isEmpty())
        return {};
    // paragraphs never holds an empty list, so first() is safe; a first line made only of a
    // picture link gives an empty title.
    return PictureLink::removeAll(all.first().first()).trimmed();
}

QString NoteViewerModel::preview(const QString& text) {
    qsizetype firstBreak = 0;
    while (firstBreak < text.size() && !isLineBreak(text.at(firstBreak)))
        ++firstBreak;
    // A text with no line break has no preview.
    if (firstBreak == text.size())
        return {};
    // Breaks become single spaces, so "a\nb\nc" gives the preview "b c".
    const QStringList rest = lines(text.mid(firstBreak + 1, shownLength));
    return PictureLink::removeAll(rest.join(QLatin1Char(' '))).trimmed();
}

QString NoteViewerModel::fullText(const QString& text) {
    return PictureLink::removeAll(text).trimmed();
}

QList<NoteViewerModel::Link> NoteViewerModel::links(const QString& text) {
    static const QRegularExpression web(QStringLiteral("https?://[^\\s<>\"'\\)\\]\\}]+"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression www(QStringLiteral("www\\.[^\\s<>\"'\\)\\]\\}]+"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<Link> result;
    // Half-open ranges: a match ending exactly where a kept link starts does not overlap it.
    const auto overlapsFound = [&result](qsizetype start, qsizetype end) {
        for (const Link& link : std::as_const(result)) {
            if (start < link.start + link.length && link.start < end)
                return true;
        }
        return false;
    };
    for (const QRegularExpression* pattern : {&web, &www}) {
        auto matches = pattern->globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // "http://www.x" is one address: the "www." inside it gets no second link.
            if (overlapsFound(match.capturedStart(), match.capturedEnd()))
                continue;
            QString address = match.captured(0);
            if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                address.prepend(QLatin1String("https://"));
            const QUrl url(address, QUrl::TolerantMode);
            // Tolerant parsing accepts loose input, so a match is kept only when it has a host.
            if (!url.isValid() || url.host().isEmpty())
                continue;
            result.append(Link{match.capturedStart(), match.capturedLength(), url});
        }
    }
    std::sort(result.begin(), result.end(), [](const Link& a, const Link& b) { return a.start < b.start; });
    return result;
}
