/*
 * Turns a picture location into a decoded image or the shared placeholder. picture() looks in a
 * per-location cache first, then tries each path from candidatePaths() through readPicture() until
 * one decodes, and caches whatever it ends with, the placeholder included, so a missing file is
 * not looked for again until clearCache(). readPicture() decodes at no more than twice the size
 * that fittedSize() allows on screen.
 */
#include "Views/Editor/PictureLoader.h"

#include "Views/Style/OverlayPalette.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr QLatin1String fileScheme("file://");

bool hasOtherScheme(const QString& location) {
    // "http:", "https:", "data:", "ftp:"... anything that is not a plain path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(location).hasMatch();
}

} // namespace

QStringList PictureLoader::candidatePaths(const QString& location) {
    QStringList paths;
    if (location.startsWith(fileScheme, Qt::CaseInsensitive)) {
        const QUrl url(location, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            paths.append(url.toLocalFile());
        QString stripped = location;
        stripped.remove(fileScheme, Qt::CaseInsensitive);
        const QString decoded = QUrl::fromPercentEncoding(stripped.toUtf8());
        paths.append(decoded);
        paths.append(stripped);
    } else if (!hasOtherScheme(location)) {
        paths.append(location);
    }
    QStringList usable;
    for (const QString& path : std::as_const(paths)) {
        // ":/..." names a Qt resource, not a file of the user's.
        if (!path.isEmpty() && !path.startsWith(QLatin1Char(':')) && !usable.contains(path))
            usable.append(path);
    }
    return usable;
}

QSize PictureLoader::fittedSize(const QSize& size) {
    if (size.isEmpty())
        return size;
    // The tighter of the two ratios wins, which keeps the aspect: 800 x 600 gives 0.5 and becomes
    // 400 x 300, while 200 x 100 gives 2 and is returned as it is.
    const double scale = std::min(double(largestShownSize.width()) / size.width(),
                                  double(largestShownSize.height()) / size.height());
    if (scale >= 1.0)
        return size;
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

QImage PictureLoader::readPicture(const QString& path, QSize* shownSize) {
    const QFileInfo info(path);
    // Only regular files: a FIFO or device named like a picture would block the editor forever.
    if (!info.isFile() || !info.isReadable() || info.size() <= 0 || info.size() > largestFileSize)
        return {};
    QImageReader reader(info.absoluteFilePath());
    reader.setAutoTransform(true);
    QSize original = reader.size();
    if (original.isValid() && !original.isEmpty()) {
        // Decode straight at the stored size instead of holding the full picture in memory.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        if (turned)
            original.transpose();
        // This is twice the shown size but never larger than the file: 1600 x 1200 decodes at 800
        // x 600, while 600 x 450 (shown at 400 x 300) is decoded whole.
        const QSize stored = (fittedSize(original) * 2).boundedTo(original);
        if (stored != original)
            reader.setScaledSize(turned ? stored.transposed() : stored);
    }
    QImage image = reader.read();
    if (image.isNull() || image.size().isEmpty())
        return {};
    if (!original.isValid() || original.isEmpty())
        original = image.size();
    const QSize shown = fittedSize(original);
    const QSize stored = (shown * 2).boundedTo(original);
    // Covers decoders that ignore the requested scaled size, and pictures whose size was only
    // known after decoding.
    if (image.size() != stored)
        image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *shownSize = shown;
    return image;
}

PictureLoader::Picture PictureLoader::picture(const QString& location) {
    const auto cached = m_cache.constFind(location);
    if (cached != m_cache.constEnd())
        return *cached;
    Picture result = placeholder();
    for (const QString& path : candidatePaths(location)) {
        QSize shown;
        const QImage image = readPicture(path, &shown);
        if (!image.isNull()) {
            result = Picture{image, shown, false};
            break;
        }
    }
    m_cache.insert(location, result);
    return result;
}

PictureLoader::Picture PictureLoader::placeholder() {
    // The image is built once, at twice placeholderSize in pixels with a device pixel ratio of 2,
    // so it draws at 200 x 150 logical pixels.
    static const QImage image = [] {
        QImage drawn(placeholderSize * 2, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(2.0);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), QSizeF(placeholderSize));
        painter.fillRect(area, OverlayPalette::faintGrey());
        // A small photo glyph, 40 x 40 at the centre, at half opacity.
        painter.setOpacity(0.5);
        // In the 200 x 150 area the glyph spans 80..120 by 55..95, and the frame inside it is 36 x
        // 28.
        const QRectF glyph(area.center() - QPointF(20, 20), QSizeF(40, 40));
        const QRectF frame = glyph.adjusted(2, 6, -2, -6);
        painter.setPen(QPen(OverlayPalette::labelGrey(), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 4, 4);
        painter.setBrush(OverlayPalette::labelGrey());
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(frame.left() + 9, frame.top() + 8), 3, 3);
        QPainterPath hills;
        hills.moveTo(frame.left() + 3, frame.bottom() - 3);
        hills.lineTo(frame.left() + 14, frame.top() + 13);
        hills.lineTo(frame.left() + 21, frame.top() + 19);
        hills.lineTo(frame.left() + 27, frame.top() + 11);
        hills.lineTo(frame.right() - 3, frame.bottom() - 3);
        hills.closeSubpath();
        painter.drawPath(hills);
        return drawn;
    }();
    return Picture{image, placeholderSize, true};
}
