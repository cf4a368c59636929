#pragma once

#include <QByteArray>

// What screenshot capture needs of the general pasteboard (the CLIPBOARD selection): its change
// count, the picture on it as encoded bytes (decoded later, off the interface thread) and a way to
// put a picture back that tells which change that write was.
class ScreenshotPasteboard {
public:
    virtual ~ScreenshotPasteboard() = default;

    // Grows by at least one with every change of the pasteboard's contents.
    virtual int changeCount() const = 0;
    // The picture on the pasteboard, encoded (PNG when offered, else another picture format), or
    // empty when there is none.
    virtual QByteArray pictureData() const = 0;
    // Replaces the contents with this PNG picture; returns the change count of this write.
    virtual int writePicture(const QByteArray& png) = 0;
};
