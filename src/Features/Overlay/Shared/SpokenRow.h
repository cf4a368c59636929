#pragma once

#include <QString>
#include <QStringList>

struct Note;

// What a screen reader says of one row of the panel's lists: the row's name is its text (a note's
// title), then its date, whether it is pinned and its tags, the way the row shows them; a note's
// preview is the row's description, which a reader says after the name. A text of a megabyte makes
// a name of a few lines: the reader says what the row shows, not the whole text.
namespace SpokenRow {

constexpr qsizetype maxTextLength = 200;
constexpr qsizetype maxDescriptionLength = 400;

QString name(const QString& text, const QString& date, bool pinned = false, const QStringList& tags = {});

// A note's row: its title (the first line, without picture links, or "Untitled"), the date of its
// last edit, whether it is pinned, and its tags.
QString noteName(const Note& note);
// The rest of the note as the row's preview shows it.
QString notePreview(const Note& note);

// The text, on one line and cut to length with an ellipsis.
QString shortened(const QString& text, qsizetype length);

} // namespace SpokenRow
