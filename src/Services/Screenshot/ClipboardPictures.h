/*
 * Declares the clipboard-backed pasteboard, which keeps the application's QClipboard, taken at
 * construction, and a change count that starts at zero and only ever rises.
 */
#pragma once

#include "Services/Screenshot/ScreenshotPasteboard.h"

#include <QObject>

class QClipboard;

// The screenshot capture's view of the CLIPBOARD selection through QClipboard.
class ClipboardPictures final : public QObject, public ScreenshotPasteboard {
    Q_OBJECT
public:
    explicit ClipboardPictures(QObject* parent = nullptr);

    int changeCount() const override { return m_changeCount; }
    QByteArray pictureData() const override;
    int writePicture(const QByteArray& png) override;

private:
    QClipboard* m_clipboard = nullptr;
    int m_changeCount = 0;
};
