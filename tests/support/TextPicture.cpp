#include "TextPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QImage TextPicture::render() const {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int margin = pixelSize;
    const int lineHeight = metrics.lineSpacing() + pixelSize / 2;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QSize canvasSize =
        size.isEmpty() ? QSize(width + 2 * margin, int(lines.size()) * lineHeight + 2 * margin) : size;

    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineHeight;
    }
    return image;
}
