#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Turns the location of a picture link into the picture the editor shows. Only pictures on this
// computer are read: a web address or any other non-file location is never fetched and gets the
// placeholder, as does anything that is not a readable regular picture file.
class PictureLoader {
public:
    struct Picture {
        QImage image;    // at up to twice the shown size, for sharp drawing on dense screens
        QSize shownSize; // logical size in the editor
        bool placeholder = false;
    };

    static constexpr QSize largestShownSize{400, 300};
    static constexpr QSize placeholderSize{200, 150};
    // Larger files are not opened at all: no picture worth showing inline is that big, and reading
    // one would stall typing.
    static constexpr qint64 largestFileSize = 64LL * 1024 * 1024;

    // The picture for location, or the placeholder. Results are kept, so showing the same note
    // again reads no file.
    Picture picture(const QString& location);
    void clearCache() { m_cache.clear(); }

    // The local file paths to try for location, in order; empty for web addresses, Qt resources
    // and any other scheme.
    static QStringList candidatePaths(const QString& location);
    // Fits size into largestShownSize, never enlarging it.
    static QSize fittedSize(const QSize& size);
    static Picture placeholder();

private:
    static QImage readPicture(const QString& path, QSize* shownSize);

    QHash<QString, Picture> m_cache;
};
