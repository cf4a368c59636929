#include "Services/Text/PictureSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage decodeBytes(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// The file's bytes, when it is a regular file no larger than the cap. Opened without blocking and
// checked on the open descriptor, so a FIFO or device (even one swapped in after a check) is never
// read.
std::optional<QByteArray> readRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > PictureSource::maxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.read(PictureSource::maxFileBytes + 1);
    if (bytes.size() > PictureSource::maxFileBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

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
        return {source.image, DecodedPicture::Failure::none};
    case PictureSource::Kind::encoded: {
        QImage image = decodeBytes(source.data);
        if (image.isNull())
            return {{}, DecodedPicture::Failure::unreadablePicture};
        return {image, DecodedPicture::Failure::none};
    }
    case PictureSource::Kind::file: {
        const std::optional<QByteArray> bytes = readRegularFile(source.path);
        QImage image = bytes ? decodeBytes(*bytes) : QImage();
        if (image.isNull())
            return {{}, DecodedPicture::Failure::unreadableFile};
        return {image, DecodedPicture::Failure::none};
    }
    }
    return {{}, DecodedPicture::Failure::unreadablePicture};
}
