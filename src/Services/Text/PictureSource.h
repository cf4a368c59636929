#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A picture on its way to text recognition, as it arrived: a picture already in memory, the bytes
// of an encoded picture (clipboard data), or a file named by a path. Decoding and file reading
// wait for the recognition thread, so a large picture, a slow disk or a FIFO named like a
// picture never holds up the interface.
struct PictureSource {
    // oversized: a picture that was offered but was larger than is read; nothing of it is kept.
    enum class Kind { image, encoded, file, oversized };

    // Larger files, and larger pictures on the clipboard, are not read: a 5K screenshot or a
    // 12-megapixel photo as PNG takes 20 to 40 MB.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    // The largest picture read: more than an 8K screenshot, an A4 page scanned at 600 dpi or a
    // 48-megapixel photo; larger ones (a small file that decodes into gigabytes among them) are
    // refused before they are decoded. No side may be longer than the engine takes.
    static constexpr qint64 maxPixels = 50'000'000;
    static constexpr int maxSide = 32767;

    // Whether a picture of this size is read at all.
    static bool fitsLimits(QSize size);

    Kind kind = Kind::image;
    QImage image;
    QByteArray data;
    QString path;
    // Names the picture in the log: "pasteboard", "drop-image" or the file's name.
    QString reason;

    static PictureSource fromImage(const QImage& image, const QString& reason);
    static PictureSource fromData(const QByteArray& data, const QString& reason);
    static PictureSource fromFile(const QString& path);
    static PictureSource oversizedPicture(const QString& reason);

    bool operator==(const PictureSource&) const = default;
};

// Decoding a PictureSource; run it on the recognition thread.
struct DecodedPicture {
    enum class Failure { none, unreadablePicture, unreadableFile, tooLarge };

    QImage image;
    Failure failure = Failure::none;
    // The resolution the picture records, in dots per inch; 0 when it records none.
    int resolution = 0;
};

DecodedPicture decodePicture(const PictureSource& source);

// The resolution a decoded picture records, in dots per inch (horizontally); 0 when it records
// none, which Qt fills in with the screen's.
int recordedResolution(const QImage& image);
