// Writes a PNG of lines of words, as a screenshot of them would look, for the end-to-end tests.
// Usage: brimwell-render-words OUTPUT.png LINE [LINE...]   (QT_QPA_PLATFORM=offscreen works)
#include "TextPicture.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: brimwell-render-words OUTPUT.png LINE [LINE...]\n");
        return 2;
    }
    const TextPicture picture{arguments.mid(2)};
    return picture.render().save(arguments.at(1), "PNG") ? 0 : 1;
}
