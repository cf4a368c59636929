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
inline constexpr int rightMargin = 24;
inline constexpr int topMargin = 20;

QString toString(const QRect& frame);
// Reads the first four numbers of the text as x, y, width and height (missing ones are 0), so an
// unreadable text gives an empty frame.
QRect fromString(const QString& text);

// The frame on an available area when nothing usable is saved.
QRect defaultFrame(const QRect& available);

struct Placement {
    QRect frame;
    bool discardSaved = false; // the saved frame was unusable and its key is to be removed
};

// available: the area of the screen the panel opens on; allAvailable: every screen's area.
Placement place(const std::optional<QString>& saved, const QRect& available,
                const QList<QRect>& allAvailable);

} // namespace OverlayFrame
