#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The symbols of the notes page's copy button and toasts, shipped with the app as
// ":/symbols/<name>.svg", drawn in one colour.
namespace OverlaySymbols {

QPixmap pixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace OverlaySymbols
