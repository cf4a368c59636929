#include "Features/Overlay/Notes/NoteDateText.h"

#include <QLocale>

QString noteDateText(const Note& note) {
    return QLocale().toString(note.lastEdited().toLocalDateTime(), QLocale::ShortFormat);
}
