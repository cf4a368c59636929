#include "Features/Overlay/Screenshots/ScreenshotLook.h"

#include "Features/Overlay/SymbolPixmap.h"

static void registerScreenshotSymbols() {
    Q_INIT_RESOURCE(screenshot_symbols);
    Q_INIT_RESOURCE(overlay_symbols);
}

namespace ScreenshotLook {

QPixmap symbol(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    static const bool registered = [] {
        registerScreenshotSymbols();
        return true;
    }();
    Q_UNUSED(registered);
    return SymbolPixmap::tinted(name, pixelSize, color, devicePixelRatio);
}

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QColor mix(const QColor& from, const QColor& to, double amount) {
    const auto along = [amount](float a, float b) { return float(a * (1.0 - amount) + b * amount); };
    QColor result;
    result.setRgbF(along(from.redF(), to.redF()), along(from.greenF(), to.greenF()),
                   along(from.blueF(), to.blueF()), along(from.alphaF(), to.alphaF()));
    return result;
}

} // namespace ScreenshotLook
