#pragma once

#include "Services/Screenshot/ScreenshotItem.h"

#include <QList>

// The order and limit of the screenshot history: pinned items first, a new capture at the head
// of the unpinned group, trimming that removes the oldest unpinned items only. Pure list
// arithmetic, so every rule is a table test.
namespace ScreenshotHistory {

inline constexpr int defaultMaximum = 20;

// The limit the stored "screenshotMaxCount" stands for: the value when positive, else 20.
int effectiveMaximum(int stored);

// Inserts a new capture before the first unpinned item (at the end when there is none).
void insert(QList<ScreenshotItem>& items, ScreenshotItem item);

// Removes unpinned items from the end until at most maximum remain or none unpinned is left.
// Returns the ids removed.
QList<QUuid> trim(QList<ScreenshotItem>& items, int maximum);

// Stable sort: pinned first, then newest first.
void sortForDisplay(QList<ScreenshotItem>& items);

} // namespace ScreenshotHistory
