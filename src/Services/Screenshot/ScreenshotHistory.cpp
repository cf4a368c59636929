/*
 * Keeps the history rules as free functions over a list the caller owns. insert places a capture
 * right after the pinned block, trim removes from the back while skipping pinned items, and
 * sortForDisplay restores pinned-first, newest-first order.
 */
#include "Services/Screenshot/ScreenshotHistory.h"

#include <algorithm>

namespace ScreenshotHistory {

int effectiveMaximum(int stored) {
    return stored > 0 ? stored : defaultMaximum;
}

void insert(QList<ScreenshotItem>& items, ScreenshotItem item) {
    const auto firstUnpinned =
        std::find_if(items.begin(), items.end(), [](const ScreenshotItem& each) { return !each.isPinned; });
    items.insert(firstUnpinned, std::move(item));
}

QList<QUuid> trim(QList<ScreenshotItem>& items, int maximum) {
    QList<QUuid> removed;
    // With maximum 2 and the items pinned, A, B, only B goes; when all items are pinned, the loop
    // stops above the limit.
    while (items.size() > maximum) {
        qsizetype last = items.size() - 1;
        while (last >= 0 && items.at(last).isPinned)
            --last;
        if (last < 0)
            break;
        removed.append(items.at(last).id);
        items.removeAt(last);
    }
    return removed;
}

void sortForDisplay(QList<ScreenshotItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const ScreenshotItem& a, const ScreenshotItem& b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        return a.timestamp > b.timestamp;
    });
}

} // namespace ScreenshotHistory
