/*
 * Hands out tinted symbols for the screenshot page, registering its two resource bundles on the
 * first call.
 */
#include "Features/Overlay/Screenshots/ScreenshotSymbols.h"

#include "Features/Overlay/SymbolPixmap.h"

static void registerScreenshotSymbols() {
    Q_INIT_RESOURCE(screenshot_symbols);
    Q_INIT_RESOURCE(overlay_symbols);
}

namespace ScreenshotSymbols {

QPixmap pixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    // A function-local static, so the registration runs once, even across threads.
    static const bool registered = [] {
        registerScreenshotSymbols();
        return true;
    }();
    Q_UNUSED(registered);
    return SymbolPixmap::tinted(name, pixelSize, color, devicePixelRatio);
}

} // namespace ScreenshotSymbols
