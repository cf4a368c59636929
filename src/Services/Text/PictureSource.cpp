#include "Services/Text/PictureSource.h"

#include "Platform/Pasteboard.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(PictureSource::maxFileBytes == Pasteboard::largestPictureRead,
              "a picture on the clipboard may be as large as a picture file");

namespace {

// What the decoded picture may take a pixel: four bytes for most (a picture of fewer bits may still
// be decoded to 32), eight for 16 bits a channel (a 48-bit scan), as the picture's header says.
qint64 decodedBytesPerPixel(const QImageReader& reader) {
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        return 4;
    return std::max(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

DecodedPicture decoded(QImage image) {
    const int resolution = recordedResolution(image);
    return {std::move(image), DecodedPicture::Failure::none, resolution};
}

// The picture's size is read from its header first, so one too large is refused before a byte of
// it is decoded.
DecodedPicture decodeBytes(const QByteArray& data, DecodedPicture::Failure unreadable) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Room for the largest picture read, in the pixels it decodes to.
    const qint64 largest = PictureSource::maxPixels * decodedBytesPerPixel(reader);
    reader.setAllocationLimit(int(largest / (1024 * 1024)) + 1);
    if (const QSize declared = reader.size(); declared.isValid() && !PictureSource::fitsLimits(declared))
        return {{}, DecodedPicture::Failure::tooLarge};
    QImage image = reader.read();
    if (image.isNull())
        return {{}, unreadable};
    if (!PictureSource::fitsLimits(image.size()))
        return {{}, DecodedPicture::Failure::tooLarge};
    return decoded(std::move(image));
}

// What came of reading a picture file.
enum class FileRead { read, unreadable, tooLarge };

// The file's bytes, when it is a regular file no larger than the cap. Opened without blocking and
// checked on the open descriptor, so a FIFO or device (even one swapped in after a check) is never
// read.
FileRead readRegularFile(const QString& path, QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileRead::unreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileRead::unreadable;
    }
    if (info.st_size > PictureSource::maxFileBytes) {
        ::close(fd);
        return FileRead::tooLarge;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileRead::unreadable;
    }
    bytes = file.read(PictureSource::maxFileBytes + 1);
    return bytes.size() > PictureSource::maxFileBytes ? FileRead::tooLarge : FileRead::read;
}

} // namespace

int recordedResolution(const QImage& image) {
    // What Qt gives a picture that records nothing: the screen's resolution.
    const int unrecorded = QImage(1, 1, QImage::Format_Mono).dotsPerMeterX();
    const int dotsPerMeter = image.dotsPerMeterX();
    if (image.isNull() || dotsPerMeter <= 0 || dotsPerMeter == unrecorded)
        return 0;
    return qRound(dotsPerMeter * 0.0254);
}

bool PictureSource::fitsLimits(QSize size) {
    return size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * qint64(size.height()) <= maxPixels;
}

PictureSource PictureSource::fromImage(const QImage& image, const QString& reason) {
    PictureSource source;
    source.kind = Kind::image;
    source.image = image;
    source.reason = reason;
    return source;
}

PictureSource PictureSource::fromData(const QByteArray& data, const QString& reason) {
    PictureSource source;
    source.kind = Kind::encoded;
    source.data = data;
    source.reason = reason;
    return source;
}

PictureSource PictureSource::fromFile(const QString& path) {
    PictureSource source;
    source.kind = Kind::file;
    source.path = path;
    source.reason = QFileInfo(path).fileName();
    return source;
}

PictureSource PictureSource::oversizedPicture(const QString& reason) {
    PictureSource source;
    source.kind = Kind::oversized;
    source.reason = reason;
    return source;
}

DecodedPicture decodePicture(const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::image:
        if (source.image.isNull())
            return {{}, DecodedPicture::Failure::unreadablePicture};
        if (!PictureSource::fitsLimits(source.image.size()))
            return {{}, DecodedPicture::Failure::tooLarge};
        return decoded(source.image);
    case PictureSource::Kind::encoded:
        return decodeBytes(source.data, DecodedPicture::Failure::unreadablePicture);
    case PictureSource::Kind::file: {
        QByteArray bytes;
        switch (readRegularFile(source.path, bytes)) {
        case FileRead::read:
            return decodeBytes(bytes, DecodedPicture::Failure::unreadableFile);
        case FileRead::tooLarge:
            return {{}, DecodedPicture::Failure::tooLarge};
        case FileRead::unreadable:
            break;
        }
        return {{}, DecodedPicture::Failure::unreadableFile};
    }
    case PictureSource::Kind::oversized:
        return {{}, DecodedPicture::Failure::tooLarge};
    }
    return {{}, DecodedPicture::Failure::unreadablePicture};
}
