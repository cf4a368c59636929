/*
 * Builds the strings a screen reader hears for a list row by joining the text, date, pin state and
 * tags with commas. Notes are cut to a multiple of the length limits before any parsing, so the
 * work depends on those limits and not on the note's size.
 */
#include "Features/Overlay/Shared/SpokenRow.h"

#include "Features/Notes/Note.h"
#include "Features/Notes/NoteViewerModel.h"
#include "Features/Overlay/Notes/NoteDateText.h"

namespace SpokenRow {

QString shortened(const QString& text, qsizetype length) {
    // Only the start of a long text is looked at: a reader asks for names again and again.
    QString line = text.left(length + 1).simplified();
    // Cut when the simplified line is still too long, or when left already dropped part of the
    // text. With length 200 and a 500-character text, the result is the first 200 characters,
    // trimmed, plus an ellipsis.
    if (line.size() > length || text.size() > length + 1)
        line = line.left(length).trimmed() + QStringLiteral("…");
    return line;
}

QString name(const QString& text, const QString& date, bool pinned, const QStringList& tags) {
    QStringList parts{shortened(text, maxTextLength)};
    if (!date.isEmpty())
        parts.append(date);
    if (pinned)
        parts.append(QStringLiteral("pinned"));
    if (!tags.isEmpty())
        parts.append(QStringLiteral("tags: ") + tags.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(", "));
}

QString noteName(const Note& note) {
    // Only the first 1600 characters are searched for a title. An empty result reads as Untitled.
    QString title = NoteViewerModel::title(note.text.left(maxTextLength * 8));
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    return name(title, noteDateText(note), note.pinned, note.tags);
}

QString notePreview(const Note& note) {
    return shortened(NoteViewerModel::preview(note.text.left(maxDescriptionLength * 8)), maxDescriptionLength);
}

} // namespace SpokenRow
