/*
 * Finds pictures in what the clipboard holds or a drop brings, without decoding them. For mime
 * data, encoded picture bytes come before an in-process QImage, then local file URLs. A clipboard
 * snapshot offers its picture, else its file URLs, else lines of its text taken as paths. Text is
 * split into at most maxPathLines lines, each made absolute by pathFromLine, and a paste keeps
 * only paths that exist.
 */
#include "Services/Text/PicturePaste.h"

#include "Platform/Pasteboard.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace PicturePaste {

namespace {

const QLatin1String fileScheme("file://");

// Besides \n and \r, vertical tab, form feed, NEL and the two Unicode separators also end a line.
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// ASCII only; the bytes checked are UTF-8, where every non-ASCII byte is 0x80 or above and so
// never matches.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent escapes decoded as UTF-8; nothing when an escape is malformed or the bytes are not
// UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    // Every '%' must be followed by two hex digits before anything is decoded: "a%2" fails because
    // its escape runs past the end, while "a%20b" decodes to "a b".
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%')
            continue;
        if (i + 2 >= bytes.size() || !isHexDigit(bytes.at(i + 1)) || !isHexDigit(bytes.at(i + 2)))
            return std::nullopt;
    }
    // Stateless decoding plus hasError catches decoded bytes that are not valid UTF-8, such as a
    // lone "%FF"; the caller then keeps the text undecoded.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArray::fromPercentEncoding(bytes));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

// The picture types asked for by name, in order of preference; other picture types follow.
const QStringList preferredPictureFormats = {
    QStringLiteral("image/tiff"),
    QStringLiteral("image/png"),
    QStringLiteral("image/jpeg"),
};

// A preferred type wins even when listed later; otherwise the first type starting with "image/" in
// any case is used. Empty means none.
QString pictureFormat(const QMimeData* mimeData) {
    const QStringList formats = mimeData->formats();
    for (const QString& format : preferredPictureFormats) {
        if (formats.contains(format))
            return format;
    }
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            return format;
    }
    return {};
}

// A picture put on the clipboard or dragged by Brimwell itself: a QImage, no encoding involved.
bool holdsInProcessPicture(const QMimeData* mimeData) {
    // Only a QImage in imageData counts, so the qvariant_cast in pictureData gets a real picture.
    return mimeData->hasImage() && mimeData->imageData().metaType().id() == QMetaType::QImage;
}

} // namespace

// Null mime data gives nothing. Encoded bytes are tried before an in-process picture, so when both
// are offered the bytes are sent.
std::optional<PictureSource> pictureData(const QMimeData* mimeData, const QString& reason) {
    if (!mimeData)
        return std::nullopt;
    if (const QString format = pictureFormat(mimeData); !format.isEmpty())
        return PictureSource::fromData(mimeData->data(format), reason);
    if (holdsInProcessPicture(mimeData))
        return PictureSource::fromImage(qvariant_cast<QImage>(mimeData->imageData()), reason);
    return std::nullopt;
}

// Non-local URLs and ones with an empty local path are skipped; duplicates are kept.
QStringList fileUrlPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList fileUrlPaths(const QMimeData* mimeData) {
    if (!mimeData || !mimeData->hasUrls())
        return {};
    return fileUrlPaths(mimeData->urls());
}

// The loop runs one past the end so the last line is taken without a trailing break, and stops
// once maxPathLines lines are kept. "a\r\n\r\nb" gives "a" and "b", the empty line between them
// left out.
QStringList pathLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size() && lines.size() < maxPathLines; ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        // A carriage return and the line feed after it are one break.
        if (i + 1 < text.size() && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

// Whitespace is trimmed first. "~/scan.png" with home "/home/u" gives "/home/u/scan.png", since
// mid(1) keeps the slash; "~user" is not expanded and stays a relative name. Relative paths
// resolve against currentFolder; absolute ones pass through unchanged.
QString pathFromLine(const QString& line, const QString& homeFolder, const QString& currentFolder) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString path;
    if (trimmed.startsWith(fileScheme, Qt::CaseInsensitive)) {
        const QString rest = trimmed.mid(fileScheme.size());
        // When decoding fails the raw rest is used, so a path with a stray '%' still names a file.
        path = percentDecoded(rest).value_or(rest);
    } else if (trimmed == QLatin1String("~")) {
        path = homeFolder;
    } else if (trimmed.startsWith(QLatin1String("~/"))) {
        path = homeFolder + trimmed.mid(1);
    } else {
        path = trimmed;
    }
    if (path.isEmpty())
        return {};
    return QDir(currentFolder).absoluteFilePath(path);
}

// Home and current folder are read once for all lines.
QStringList textPaths(const QString& text) {
    QStringList paths;
    const QString home = QDir::homePath();
    const QString current = QDir::currentPath();
    for (const QString& line : pathLines(text)) {
        if (const QString path = pathFromLine(line, home, current); !path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// An unanswered read counts as nothing. Picture formats are judged by name only, while text counts
// only when at least one of its paths exists.
bool hasSupportedPayload(const PasteboardSnapshot& contents) {
    if (!contents.answered)
        return false;
    if (!contents.image.isNull())
        return true;
    for (const QString& format : contents.formats) {
        if (format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            return true;
    }
    if (!fileUrlPaths(contents.urls).isEmpty())
        return true;
    if (!contents.text)
        return false;
    const QStringList paths = textPaths(*contents.text);
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString& path) { return QFileInfo::exists(path); });
}

// Only one picture is ever taken from picture data: a decoded image, then undecoded bytes, then
// the oversized marker; only without any of these are files taken.
QList<PictureSource> picturesToPaste(const PasteboardSnapshot& contents) {
    if (!contents.image.isNull())
        return {PictureSource::fromImage(contents.image, QStringLiteral("pasteboard"))};
    // Decoded again on the recognition thread, which says why it could not be.
    if (!contents.undecodedImage.isEmpty())
        return {PictureSource::fromData(contents.undecodedImage, QStringLiteral("pasteboard"))};
    // Recognition says it is too large.
    if (contents.oversizedImage > 0)
        return {PictureSource::oversizedPicture(QStringLiteral("pasteboard"))};
    QList<PictureSource> pictures;
    // At most maxPathLines file URLs are taken, matching the cap pathLines puts on text; text is
    // read only when no URL gave a file.
    for (const QString& path : fileUrlPaths(contents.urls).mid(0, maxPathLines))
        pictures.append(PictureSource::fromFile(path));
    if (!pictures.isEmpty() || !contents.text)
        return pictures;
    for (const QString& path : textPaths(*contents.text)) {
        // Whatever is there (a FIFO or device too) is only ever read on the recognition thread,
        // and only when it is a regular file.
        if (QFileInfo::exists(path))
            pictures.append(PictureSource::fromFile(path));
    }
    return pictures;
}

// Uses the same tests as pictureToDrop, so any drop accepted here yields a picture there.
bool acceptsDrop(const QMimeData* mimeData) {
    return mimeData && (!pictureFormat(mimeData).isEmpty() || holdsInProcessPicture(mimeData) ||
                        !fileUrlPaths(mimeData).isEmpty());
}

// Only the first file of a multi-file drop is read, since a drop gives one picture.
std::optional<PictureSource> pictureToDrop(const QMimeData* mimeData) {
    if (std::optional<PictureSource> picture = pictureData(mimeData, QStringLiteral("drop-image")))
        return picture;
    const QStringList paths = fileUrlPaths(mimeData);
    if (paths.isEmpty())
        return std::nullopt;
    return PictureSource::fromFile(paths.first());
}

} // namespace PicturePaste
