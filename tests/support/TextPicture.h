#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QStringList>

class QPainter;

// Lines drawn at one place in one font, as a window shows them.
struct TextBlock {
    QPoint origin;
    QStringList lines;
    int pixelSize = 20;
    QColor ink = Qt::black;
    bool monospace = false;

    // Draws the lines and adds their words, in reading order, to words.
    void draw(QPainter& painter, QStringList& words) const;
};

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
    QString family = QStringLiteral("DejaVu Sans");
    // From one line's baseline to the next; 0: the font's line spacing and half the pixel size.
    int lineHeight = 0;
    // Around the lines; 0: the pixel size.
    int margin = 0;

    QImage render() const;

    // A printed page as a scanner gives it: lineCount lines of prose (proseLines) spread from the
    // top margin of the sheet to its bottom one, black on white.
    static TextPicture page(int lineCount, int pixelSize, const QString& family,
                            QSize size = QSize(2400, 3000));
    // Lines of a story, each one different, as many as asked for (at most 62).
    static QStringList proseLines(int count);
    // A full-screen screenshot (1920x1080) of a mail or news reader: a sidebar of folders, a title
    // and two columns of prose. Its words, in reading order (each column to its end), go to words.
    static QImage readerScreenshot(QStringList& words);
};
