#include "Features/Overlay/Screenshots/ScreenshotLook.h"

#include "Views/Style/Symbols.h"

namespace ScreenshotLook {

QPixmap symbol(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    return Symbols::pixmap(name, color, pixelSize, devicePixelRatio);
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
