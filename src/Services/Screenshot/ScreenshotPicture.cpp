/*
 * Turns a screenshot file or byte array into what the history keeps. fromFile reads the file
 * within the byte cap and hands the bytes to fromBytes; fromBytes checks completeness, the
 * declared size and the minimum side before decoding; fromImage checks a picture that is already
 * decoded. All three end in keep, which yields the PNG bytes and a thumbnail. Before keep, each
 * refusal returns at once with only the outcome set, and nothing is shared between calls.
 */
#include "Services/Screenshot/ScreenshotPicture.h"

#include "Services/Screenshot/ScreenshotItem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScreenshotPicture {

namespace {

// Compared with the start of the bytes, so input shorter than this is never taken as a PNG.
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
// looksComplete tests only that the bytes end with this, so anything appended after it counts as
// incomplete.
const QByteArray pngEnd("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);

bool isPng(const QByteArray& bytes) {
    return bytes.startsWith(pngSignature);
}

// Only the first three bytes are tested; the size check keeps shorter input from being indexed out
// of range.
bool isJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 &&
           quint8(bytes[2]) == 0xFF;
}

// Closes the descriptor on every return from fromFile, the early ones included; a failed open (-1)
// is left alone.
struct FileCloser {
    int fd = -1;
    ~FileCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// What the history keeps of a decoded picture: PNG bytes (the given ones, or the picture encoded)
// and a thumbnail. The decoded pixels themselves are dropped.
Result keep(QImage image, const QByteArray& png) {
    Result result;
    result.pixelSize = image.size();
    result.png = png;
    // No PNG bytes were given (a pasteboard picture or a non-PNG file), so the picture is encoded
    // here; a failed encoding reports NotAPicture.
    if (result.png.isEmpty()) {
        QBuffer out(&result.png);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "png");
        if (!writer.write(image)) {
            result.outcome = Outcome::NotAPicture;
            return result;
        }
    }
    const QSize bounds = ScreenshotItem::thumbnailBounds;
    // A picture wider or taller than the bounds is scaled down to fit them, keeping its
    // proportions; a smaller one is used as it is and never enlarged.
    QImage thumbnail = image.width() > bounds.width() || image.height() > bounds.height()
                           ? image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : image;
    // Drops this reference to the full-size pixels before the conversion, so only the thumbnail's
    // data stays held.
    image = QImage();
    // Converted to one fixed 32-bit format, premultiplied only when the picture has alpha.
    result.thumbnail = thumbnail.convertToFormat(
        thumbnail.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    result.outcome = Outcome::Ok;
    return result;
}

} // namespace

bool looksComplete(const QByteArray& bytes) {
    if (isPng(bytes))
        return bytes.endsWith(pngEnd);
    if (isJpeg(bytes)) {
        // Some writers pad after the marker; look at the last few bytes.
        const QByteArray tail = bytes.right(16);
        return tail.contains(QByteArray("\xFF\xD9", 2));
    }
    return true;
}

Result fromFile(const QString& path, const Limits& limits) {
    Result result;
    const QByteArray encoded = QFile::encodeName(path);
    // Non-blocking, so that a FIFO opens at once instead of waiting for a writer; its kind is
    // then checked on the opened descriptor, which a rename cannot swap behind our back.
    FileCloser file{::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    // A failed open leaves the default outcome, Unreadable.
    if (file.fd < 0)
        return result;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return result;
    if (!S_ISREG(status.st_mode)) {
        result.outcome = Outcome::NotRegularFile;
        return result;
    }
    // st_size is only a first check: a file still being written can grow after fstat, so the read
    // loop counts again.
    if (status.st_size > limits.maximumBytes) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        // An interrupted read is retried; any other read error ends with the default Unreadable.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return result;
        }
        if (got == 0)
            break;
        // Checked before appending, so bytes never grows past maximumBytes even when the file grew
        // after fstat.
        if (bytes.size() + got > limits.maximumBytes) {
            result.outcome = Outcome::TooLarge;
            return result;
        }
        bytes.append(chunk, got);
    }
    return fromBytes(bytes, limits);
}

Result fromBytes(const QByteArray& bytes, const Limits& limits) {
    Result result;
    if (bytes.size() > limits.maximumBytes) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    if (bytes.isEmpty()) {
        result.outcome = Outcome::NotAPicture;
        return result;
    }
    // Checked before decoding, so a half-written file is reported as Incomplete and can be tried
    // again rather than taken for a broken picture.
    if (!looksComplete(bytes)) {
        result.outcome = Outcome::Incomplete;
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(limits.allocationLimitMegabytes);
    // size() reads only the header, so the checks below refuse a picture before its pixels are
    // allocated; when the header gives no size, only the checks after read() apply.
    const QSize declared = reader.size();
    if (declared.isValid()) {
        // Example: a declared 10000 x 10000 needs 400,000,000 bytes at 4 a pixel, above 300 x 1024
        // x 1024 = 314,572,800, so it is TooLarge and never decoded.
        const qint64 needed = qint64(declared.width()) * declared.height() * 4;
        if (needed > qint64(limits.allocationLimitMegabytes) * 1024 * 1024) {
            result.outcome = Outcome::TooLarge;
            return result;
        }
        // With minimumSideExclusive at 100, a 100 x 800 picture is TooSmall, while 101 x 101
        // passes.
        if (declared.width() <= limits.minimumSideExclusive ||
            declared.height() <= limits.minimumSideExclusive) {
            result.outcome = Outcome::TooSmall;
            return result;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // Invalid data after a readable header is taken as a file cut short (Incomplete); any
        // other failure, or a header without a size, gives NotAPicture.
        result.outcome = reader.error() == QImageReader::InvalidDataError && declared.isValid()
                             ? Outcome::Incomplete
                             : Outcome::NotAPicture;
        return result;
    }
    // Repeated after decoding for pictures whose header gave no size.
    if (image.width() <= limits.minimumSideExclusive || image.height() <= limits.minimumSideExclusive) {
        result.outcome = Outcome::TooSmall;
        return result;
    }
    // PNG input is kept byte for byte; any other format is passed with no bytes, so keep encodes
    // it as PNG.
    return keep(std::move(image), isPng(bytes) ? bytes : QByteArray());
}

Result fromImage(QImage image, const Limits& limits) {
    Result result;
    if (image.isNull()) {
        result.outcome = Outcome::NotAPicture;
        return result;
    }
    // Same side rule as fromBytes; no byte or allocation limit applies because the picture is
    // already decoded.
    if (image.width() <= limits.minimumSideExclusive || image.height() <= limits.minimumSideExclusive) {
        result.outcome = Outcome::TooSmall;
        return result;
    }
    return keep(std::move(image), {});
}

} // namespace ScreenshotPicture
