#pragma once

#include <QColor>
#include <QIcon>

#include <optional>

class QPalette;

// Brimwell's symbol in the tray. It follows the tray's own background where the screen shows it:
// light on a dark tray, dark on a light one. Where the background cannot be read, the symbol takes
// the desktop's text colour (dark on light desktops, light on dark ones), with a thin halo of the
// opposite lightness that keeps it readable should the tray differ from the desktop.
namespace TraySymbol {

// The stroke that stands out most on a tray of this colour (at least 4.5:1 on any colour).
QColor strokeOn(const QColor& trayBackground);
// The stroke for a desktop whose palette is this one, when the tray's colour is not known.
QColor strokeFor(const QPalette& desktop);
// The stroke on a tray of this colour when it is known, else for the desktop.
QColor strokeFor(const std::optional<QColor>& trayBackground, const QPalette& desktop);
// The contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor& a, const QColor& b);
// The halo around a stroke: white around a dark stroke, black around a light one, half opaque.
QColor haloFor(const QColor& stroke);
// Whether the stroke gets a halo: only while the tray's colour is a guess, since on a known tray the
// halo's blend only blurs the stroke's edges.
enum class Halo { around, none };
// The symbol at the sizes tray hosts ask for.
QIcon icon(const QColor& stroke, Halo halo = Halo::around);

} // namespace TraySymbol
