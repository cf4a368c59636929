#include "Services/Menu/StatusMenuModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

QStringList graphemes(const QString& text) {
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

} // namespace

QString StatusMenuModel::noteTitle(const QString& text) {
    QStringList line;
    for (const QString& cluster : graphemes(text)) {
        if (cluster == u"\n") {
            if (!line.isEmpty())
                break;
            continue;
        }
        line.append(cluster);
    }
    if (line.isEmpty())
        return QStringLiteral("(empty)");
    if (line.size() > titleLimit)
        return line.mid(0, titleLimit).join(QString()) + QChar(0x2026);
    return line.join(QString());
}

QList<StatusMenuEntry> StatusMenuModel::build(const QList<Note>& notes) {
    using Kind = StatusMenuEntry::Kind;
    using Action = StatusMenuEntry::Action;
    QList<StatusMenuEntry> entries;
    entries.append({Kind::action, QStringLiteral("New Note"), QKeySequence(Qt::CTRL | Qt::Key_N),
                    Action::newNote, QStringLiteral("plus"), std::nullopt});
    entries.append({Kind::action,
                    QStringLiteral("Open Explorer"),
                    QKeySequence(Qt::CTRL | Qt::Key_O),
                    Action::openExplorer,
                    {},
                    std::nullopt});
    entries.append({Kind::separator, {}, {}, Action::none, {}, std::nullopt});

    if (!notes.isEmpty()) {
        entries.append({Kind::header, QStringLiteral("Recent Notes"), {}, Action::none, {}, std::nullopt});
        QList<Note> newestFirst = notes;
        std::stable_sort(newestFirst.begin(), newestFirst.end(),
                         [](const Note& a, const Note& b) { return a.createdAt > b.createdAt; });
        for (const Note& note : newestFirst.mid(0, recentLimit))
            entries.append({Kind::action, noteTitle(note.text), {}, Action::openNote, {}, note});
        entries.append({Kind::separator, {}, {}, Action::none, {}, std::nullopt});
    }

    entries.append({Kind::action,
                    QStringLiteral("Quit Brimwell"),
                    QKeySequence(Qt::CTRL | Qt::Key_Q),
                    Action::quit,
                    {},
                    std::nullopt});
    return entries;
}
