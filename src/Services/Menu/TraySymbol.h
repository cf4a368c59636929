#pragma once

#include <QColor>
#include <QIcon>

class QPalette;

// Brimwell's symbol in the tray. Tray hosts paint their own background, light or dark, and tell
// applications nothing reliable about it; the symbol therefore takes the desktop's text colour
// (dark on light desktops, light on dark ones) and a thin halo of the opposite lightness, so it
// reads on either kind of panel.
namespace TraySymbol {

// The stroke for a desktop whose palette is this one.
QColor strokeFor(const QPalette& desktop);
// The halo around a stroke: white around a dark stroke, black around a light one, half opaque.
QColor haloFor(const QColor& stroke);
// The symbol at the sizes tray hosts ask for.
QIcon icon(const QColor& stroke);

} // namespace TraySymbol
