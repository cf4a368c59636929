#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Turns a screenshot file or pasteboard bytes into what the history keeps (PNG bytes and a
// thumbnail). Runs on a worker thread: reading and decoding a full-screen picture takes tens of
// milliseconds and must never hold up the interface. Safe on hostile input: only regular files
// are opened (a FIFO named "screenshot.png" is refused without blocking), files and byte arrays
// over a size cap are refused unread, and decoding stops at a deliberate allocation limit.
namespace ScreenshotPicture {

struct Limits {
    // A lossless 8K screenshot stays well under this.
    qint64 maximumBytes = 100 * 1024 * 1024;
    // Decoded pixels allowed, in megabytes: 300 admits an 8K screen (127 MB) or three 4K screens
    // side by side (95 MB) and refuses a forged header asking for gigabytes.
    int allocationLimitMegabytes = 300;
    // Pictures must be larger than this on both sides (0: any size).
    int minimumSideExclusive = 0;
};

enum class Outcome {
    Ok,
    Unreadable,     // missing, not openable
    NotRegularFile, // a FIFO, socket, device or folder
    TooLarge,       // over the size cap or the allocation limit
    Incomplete,     // a PNG without its end chunk, a JPEG without its end marker: still being written
    NotAPicture,
    TooSmall,
};

struct Result {
    Outcome outcome = Outcome::Unreadable;
    QByteArray png;
    QImage thumbnail;
    QSize pixelSize;
};

Result fromFile(const QString& path, const Limits& limits);
Result fromBytes(const QByteArray& bytes, const Limits& limits);
// A picture already decoded (by the pasteboard): only encoded and scaled down.
Result fromImage(QImage image, const Limits& limits);

// Whether encoded picture bytes end the way a finished file does (PNG: the IEND chunk; JPEG: the
// end-of-image marker). Other formats are taken as complete.
bool looksComplete(const QByteArray& bytes);

} // namespace ScreenshotPicture
