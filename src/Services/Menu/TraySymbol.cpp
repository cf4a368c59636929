#include "Services/Menu/TraySymbol.h"

#include "Views/Style/Symbols.h"

#include <QPainter>
#include <QPalette>

namespace TraySymbol {

namespace {
const QString symbolName = QStringLiteral("note.text");
constexpr int sizes[] = {16, 22, 24, 32, 48};
} // namespace

QColor strokeFor(const QPalette& desktop) {
    QColor stroke = desktop.color(QPalette::Active, QPalette::WindowText);
    stroke.setAlpha(255);
    return stroke;
}

QColor haloFor(const QColor& stroke) {
    QColor halo = stroke.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    halo.setAlphaF(0.55f);
    return halo;
}

QIcon icon(const QColor& stroke) {
    QIcon result;
    for (int size : sizes) {
        const QPixmap symbol = Symbols::pixmap(symbolName, stroke, size);
        if (symbol.isNull())
            continue;
        // The halo: the symbol a pixel out in every direction, in one flat colour under the stroke.
        QPixmap halo(size, size);
        halo.fill(Qt::transparent);
        QPainter haloPainter(&halo);
        const int reach = size >= 32 ? 2 : 1;
        for (int dx = -reach; dx <= reach; ++dx) {
            for (int dy = -reach; dy <= reach; ++dy)
                haloPainter.drawPixmap(dx, dy, symbol);
        }
        haloPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        haloPainter.fillRect(halo.rect(), haloFor(stroke));
        haloPainter.end();

        QPixmap pixmap = halo;
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, symbol);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace TraySymbol
