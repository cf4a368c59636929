#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// Where the overlay panel goes: the frame saved under "overlay.frame" when it is still usable,
// else the default frame in the top-right corner of the screen's available area. Frames are in
// Qt's desktop coordinates (origin at the top-left), written as "{{x, y}, {width, height}}".
namespace OverlayFrame {

inline constexpr int minimumSavedHeight = 520;
inline constexpr int minimumWidth = 380; // the panel's own minimum; its minimum height is the above
inline constexpr int rightMargin = 24;
inline constexpr int topMargin = 20;

QString toString(const QRect& frame);
// Reads the first four numbers of the text as x, y, width and height (missing ones are 0), so an
// unreadable text gives an empty frame.
QRect fromString(const QString& text);

// The frame on an available area when nothing usable is saved, before it is fitted inside it.
QRect defaultFrame(const QRect& available);

struct Placement {
    QRect frame;
    bool discardSaved = false; // the saved frame was unusable and its key is to be removed
};

// The frame moved inside the area, keeping its size where it fits and shrunk to the area where it
// does not, never below the panel's minimum size unless the area itself is smaller.
QRect fitInside(const QRect& frame, const QRect& area);

// available: the area of the screen the panel opens on; allAvailable: every screen's area. A saved
// frame that touches a screen's area is fitted inside the area it covers most; one that touches
// none keeps its size in the corner of available, fitted inside it. The default frame is fitted
// inside available too.
Placement place(const std::optional<QString>& saved, const QRect& available,
                const QList<QRect>& allAvailable);

} // namespace OverlayFrame
