#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

// Renders lines of text into a picture, as a screenshot of them would look, for recognition tests
// and benchmarks. A transparent background gives a picture with an alpha channel.
struct TextPicture {
    TextPicture() = default;
    TextPicture(QStringList lines, QColor ink = Qt::black, QColor background = Qt::white, int pixelSize = 28,
                QSize size = {})
        : lines(std::move(lines)), ink(ink), background(background), pixelSize(pixelSize), size(size) {}

    QStringList lines;
    QColor ink = Qt::black;
    QColor background = Qt::white;
    int pixelSize = 28;
    // The picture's size; empty: just large enough for the lines with a margin.
    QSize size;

    QImage render() const;
};
