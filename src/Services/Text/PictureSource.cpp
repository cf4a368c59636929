#include "Services/Text/PictureSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The picture's size is read from its header first, so one too large is refused before a byte of
// it is decoded.
DecodedPicture decodeBytes(const QByteArray& data, DecodedPicture::Failure unreadable) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Room for the largest picture read, at four bytes a pixel.
    reader.setAllocationLimit(int(PictureSource::maxPixels * 4 / (1024 * 1024)) + 1);
    if (const QSize declared = reader.size(); declared.isValid() && !PictureSource::fitsLimits(declared))
        return {{}, DecodedPicture::Failure::tooLarge};
    QImage image = reader.read();
    if (image.isNull())
        return {{}, unreadable};
    if (!PictureSource::fitsLimits(image.size()))
        return {{}, DecodedPicture::Failure::tooLarge};
    return {std::move(image), DecodedPicture::Failure::none};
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

DecodedPicture decodePicture(const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::image:
        if (source.image.isNull())
            return {{}, DecodedPicture::Failure::unreadablePicture};
        if (!PictureSource::fitsLimits(source.image.size()))
            return {{}, DecodedPicture::Failure::tooLarge};
        return {source.image, DecodedPicture::Failure::none};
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
    }
    return {{}, DecodedPicture::Failure::unreadablePicture};
}
