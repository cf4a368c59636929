/*
 * Drawing helpers: symbol forwards to Symbols::pixmap with its arguments reordered, and font sets
 * a pixel size and weight on a default QFont.
 */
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

} // namespace ScreenshotLook
