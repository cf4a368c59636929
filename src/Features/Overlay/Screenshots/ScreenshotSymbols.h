#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The symbols of the screenshot page, shipped with the app as ":/symbols/<name>.svg".
namespace ScreenshotSymbols {

QPixmap pixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio);

} // namespace ScreenshotSymbols
