/*
 * Adapts the system clipboard to the ScreenshotPasteboard interface: a counter bumped on every
 * dataChanged signal serves as the change number, reads return the raw bytes of the first picture
 * format offered, and writes replace the clipboard's content with PNG bytes.
 */
#include "Services/Screenshot/ClipboardPictures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipboardPictures::ClipboardPictures(QObject* parent)
    : QObject(parent), m_clipboard(QGuiApplication::clipboard()) {
    connect(m_clipboard, &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

QByteArray ClipboardPictures::pictureData() const {
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    const QStringList formats = data->formats();
    // Tried in this order, so a clipboard offering both JPEG and PNG yields the PNG bytes.
    for (const QString& format : {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                  QStringLiteral("image/bmp"), QStringLiteral("image/tiff")}) {
        if (formats.contains(format))
            return data->data(format);
    }
    return {};
}

int ClipboardPictures::writePicture(const QByteArray& png) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
    // QClipboard announces our own change before setMimeData returns.
    return m_changeCount;
}
