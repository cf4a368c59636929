#include "Features/Overlay/PasteClassifier.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace PasteClassifier {

bool isPictureFileName(const QString& fileName) {
    static const QStringList extensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("webp"),
    };
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

bool holdsPicture(const QMimeData* mimeData) {
    if (!mimeData)
        return false;
    const QStringList formats = mimeData->formats();
    if (formats.isEmpty())
        return false;

    if (mimeData->hasImage() && !qvariant_cast<QImage>(mimeData->imageData()).isNull())
        return true;

    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            return true;
    }

    if (mimeData->hasUrls()) {
        for (const QUrl& url : mimeData->urls()) {
            if (isPictureFileName(url.path()))
                return true;
        }
    }

    if (!mimeData->hasText())
        return false;
    static const QStringList imageLike = {
        QStringLiteral("image"),
        QStringLiteral("tiff"),
        QStringLiteral("png"),
        QStringLiteral("jpeg"),
    };
    for (const QString& format : formats) {
        const QString lowered = format.toLower();
        for (const QString& word : imageLike) {
            if (lowered.contains(word))
                return true;
        }
    }
    return false;
}

} // namespace PasteClassifier
