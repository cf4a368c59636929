#pragma once

#include "Platform/Timestamp.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QUuid>

// One captured screenshot, held in memory only. The full picture is kept as PNG bytes (what is
// copied back and dragged out) and as a small thumbnail for the grid, so twenty full-screen
// captures cost a few megabytes rather than the hundreds their decoded pixels would.
struct ScreenshotItem {
    QUuid id;
    QByteArray png;      // the whole picture, PNG encoded; implicitly shared, cheap to copy
    QImage thumbnail;    // at most ScreenshotItem::thumbnailBounds, aspect ratio kept
    QSize pixelSize;     // the full picture's size
    Timestamp timestamp; // the moment of capture
    bool isPinned = false;

    // Large enough for a grid card on a screen scaled twice.
    static constexpr QSize thumbnailBounds{480, 300};
};
