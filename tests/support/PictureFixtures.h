#pragma once

#include "FakePasteboard.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMimeData>

// Pictures for the screenshot tests: a filled picture encoded in a format, and another program's
// copy of a PNG on the fake pasteboard.
inline QByteArray encodedPicture(int width, int height, QColor color = QColor(40, 80, 160),
                                 const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline int copyPng(FakePasteboard& board, const QByteArray& png) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    return board.copyMimeData(data);
}
