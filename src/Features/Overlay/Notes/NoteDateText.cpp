#include "Features/Overlay/Notes/NoteDateText.h"

#include <QLocale>
#include <QRegularExpression>

QString noteDateFormat(const QLocale& locale) {
    // The C locale's short form spells out the month and gives seconds; the ISO form is shorter and
    // reads the same everywhere.
    if (locale.language() == QLocale::C)
        return QStringLiteral("yyyy-MM-dd HH:mm");
    // A list shows the minute a note was written; seconds only make the date wrap.
    static const QRegularExpression seconds(QStringLiteral("[:.,]?\\s?s{1,2}(\\.z+)?"));
    // Quoted parts are literal text, which may hold an "s" of its own.
    const QStringList parts = locale.dateTimeFormat(QLocale::ShortFormat).split(u'\'');
    QString format;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            format += u'\'';
        format += i % 2 == 0 ? QString(parts[i]).remove(seconds) : parts[i];
    }
    return format.trimmed();
}

QString noteDateText(const Note& note) {
    const QLocale locale;
    return locale.toString(note.lastEdited().toLocalDateTime(), noteDateFormat(locale));
}
