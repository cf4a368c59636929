#pragma once

#include "Features/Notes/Note.h"

#include <QLocale>
#include <QString>

// The form of a note list's dates in a locale: the locale's short date and short time, without
// seconds; in the C locale, which has no short form of its own, "2026-12-13 20:31".
QString noteDateFormat(const QLocale& locale);

// The date a note list shows for a note: its last edit (else its creation) in the user's locale,
// in noteDateFormat(). It always fits on one line of the lists' date boxes.
QString noteDateText(const Note& note);
