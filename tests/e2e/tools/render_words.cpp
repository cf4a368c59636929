// Writes a PNG of lines of words, as a screenshot of them would look, for the end-to-end tests.
// Usage: brimwell-render-words [--size=WxH] OUTPUT.png LINE [LINE...]
//                                             (QT_QPA_PLATFORM=offscreen works); --size: a picture
//                                             of that size, the lines from its top
//        brimwell-render-words --page OUTPUT.png           a scanned page of 60 printed lines
//                                                          (2400x3000), its lines on stdout
//        brimwell-render-words --screenshot OUTPUT.png     a mail reader on a 1920x1080 screen,
//                                                          its words on stdout, one a line
#include "TextPicture.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--page")) {
        const TextPicture page = TextPicture::page(60, 34, QStringLiteral("DejaVu Serif"));
        if (!page.render().convertToFormat(QImage::Format_RGB32).save(arguments.at(2), "PNG"))
            return 1;
        for (const QString& line : page.lines)
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--screenshot")) {
        QStringList words;
        if (!TextPicture::readerScreenshot(words).save(arguments.at(2), "PNG"))
            return 1;
        for (const QString& word : words)
            std::printf("%s\n", qPrintable(word));
        return 0;
    }
    QSize size;
    if (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--size="))) {
        const QStringList sides = arguments.takeAt(1).mid(7).split(u'x');
        size = QSize(sides.value(0).toInt(), sides.value(1).toInt());
    }
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: brimwell-render-words [--size=WxH] OUTPUT.png LINE [LINE...]\n"
                             "       brimwell-render-words --page OUTPUT.png\n"
                             "       brimwell-render-words --screenshot OUTPUT.png\n");
        return 2;
    }
    const TextPicture picture{arguments.mid(2), Qt::black, Qt::white, 28, size};
    return picture.render().save(arguments.at(1), "PNG") ? 0 : 1;
}
