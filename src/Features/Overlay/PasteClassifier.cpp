/*
 * Decides whether clipboard contents count as a picture, testing from strongest to weakest: a
 * decoded image, an "image/" format, a URL whose path has a picture extension, and last a format
 * name that merely mentions an image word. The QMimeData overload builds a snapshot through
 * Pasteboard, asking for image, URL and text content, and hands it to the snapshot overload, so
 * both share one rule set.
 */
#include "Features/Overlay/PasteClassifier.h"

#include "Platform/Pasteboard.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace PasteClassifier {

// QFileInfo::suffix takes only what follows the last dot: "shot.PNG" gives "png" and matches,
// while "shot.png.zip" gives "zip" and does not.
bool isPictureFileName(const QString& fileName) {
    static const QStringList extensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("webp"),
    };
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

bool holdsPicture(const PasteboardSnapshot& contents) {
    // These two checks come first, so an unanswered snapshot is rejected even if it carries an
    // image.
    if (!contents.answered || contents.formats.isEmpty())
        return false;
    if (!contents.image.isNull())
        return true;

    for (const QString& format : contents.formats) {
        if (format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            return true;
    }

    for (const QUrl& url : contents.urls) {
        if (isPictureFileName(url.path()))
            return true;
    }

    // A text too long to be read comes with its size only.
    if (!contents.text && contents.textSize <= 0)
        return false;
    static const QStringList imageLike = {
        QStringLiteral("image"),
        QStringLiteral("tiff"),
        QStringLiteral("png"),
        QStringLiteral("jpeg"),
    };
    // A plain substring test on lowered names, reached only when text or a text size came with the
    // snapshot: a name like "public.tiff" matches "tiff".
    for (const QString& format : contents.formats) {
        const QString lowered = format.toLower();
        for (const QString& word : imageLike) {
            if (lowered.contains(word))
                return true;
        }
    }
    return false;
}

bool holdsPicture(const QMimeData* mimeData) {
    using Content = Pasteboard::Content;
    return holdsPicture(Pasteboard::snapshotOf(mimeData, 0, Content::Image | Content::Urls | Content::Text));
}

} // namespace PasteClassifier
