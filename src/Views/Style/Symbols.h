#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The symbols shipped with Brimwell (":/symbols/<name>.svg" in data/brimwell.qrc, which
// AppResources::load() registers at start-up), drawn in one colour.
namespace Symbols {

// size: the side in device-independent pixels. A null pixmap when the symbol is not shipped.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);

} // namespace Symbols
