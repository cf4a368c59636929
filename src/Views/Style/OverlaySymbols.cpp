/*
 * Registers the overlay's symbol resources on the first request, then leaves the drawing to
 * SymbolPixmap::tinted.
 */
#include "Views/Style/OverlaySymbols.h"

#include "Views/Style/SymbolPixmap.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialisation requires.
static void registerOverlaySymbols() {
    Q_INIT_RESOURCE(overlay_symbols);
}

namespace OverlaySymbols {

QPixmap pixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    // A function-local static runs the registration once, on the first call, however many calls
    // follow.
    static const bool registered = [] {
        registerOverlaySymbols();
        return true;
    }();
    Q_UNUSED(registered);
    return SymbolPixmap::tinted(name, pixelSize, color, devicePixelRatio);
}

} // namespace OverlaySymbols
