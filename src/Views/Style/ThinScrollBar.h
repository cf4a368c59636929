#pragma once

#include <QString>

class QAbstractScrollArea;

// The overlay's scroll indicator: a thin rounded grey handle on a clear track, with no arrows. The
// desktop style's full scroll bar is drawn opaque and boxed, which looks broken on the panel's
// translucent glass. The grey reads on dark and light glass alike.
class ThinScrollBar {
public:
    static constexpr int width = 8;

    // Gives the area's vertical scroll bar the thin look; the area keeps its scroll bar policy.
    static void apply(QAbstractScrollArea* area);
    static QString styleSheet();
};
