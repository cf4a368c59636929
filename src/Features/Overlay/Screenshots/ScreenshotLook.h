#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// What the screenshot page's widgets draw with: its symbols (shipped with the app as
// ":/symbols/<name>.svg") and the system font at a pixel size.
namespace ScreenshotLook {

QPixmap symbol(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio);

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace ScreenshotLook
