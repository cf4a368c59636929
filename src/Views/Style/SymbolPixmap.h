#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Draws a symbol shipped with the app (":/symbols/<name>.svg") in one colour at a given size, as
// the toolbar, footer and notices show them.
namespace SymbolPixmap {

// A null pixmap when the symbol is not shipped.
QPixmap tinted(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio);

} // namespace SymbolPixmap
