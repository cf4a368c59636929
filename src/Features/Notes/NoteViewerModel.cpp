#include "Features/Notes/NoteViewerModel.h"

#include "Views/Editor/PictureLink.h"

#include <QRegularExpression>

namespace {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0085) ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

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
    result.append(text.mid(start));
    return result;
}

QList<QStringList> NoteViewerModel::paragraphs(const QString& text) {
    QList<QStringList> result;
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
    const QList<QStringList> all = paragraphs(text);
    if (all.isEmpty())
        return {};
    return PictureLink::removeAll(all.first().first()).trimmed();
}

QString NoteViewerModel::preview(const QString& text) {
    QStringList rest = lines(text);
    rest.removeFirst();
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
            if (!url.isValid() || url.host().isEmpty())
                continue;
            result.append(Link{match.capturedStart(), match.capturedLength(), url});
        }
    }
    std::sort(result.begin(), result.end(), [](const Link& a, const Link& b) { return a.start < b.start; });
    return result;
}
