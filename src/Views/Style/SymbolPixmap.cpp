/*
 * Renders a shipped SVG into a square pixmap and recolours it in one colour. The symbol resources
 * are registered on the first call.
 */
#include "Views/Style/SymbolPixmap.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

static void registerToolbarSymbols() {
    Q_INIT_RESOURCE(toolbar_symbols);
}

namespace SymbolPixmap {

QPixmap tinted(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    static const bool registered = [] {
        registerToolbarSymbols();
        return true;
    }();
    Q_UNUSED(registered);
    const QString path = QStringLiteral(":/symbols/%1.svg").arg(name);
    // A missing file and an SVG that fails to parse both give a null pixmap.
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // The side is in device pixels, rounded up: 16 at a ratio of 1.5 gives 24, and 15 at 1.25
    // gives 19.
    const int side = qCeil(pixelSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // SourceIn keeps the symbol's coverage as alpha and paints the colour over it, so any colours
    // in the SVG are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    // Set last, so the pixmap measures pixelSize in logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace SymbolPixmap
