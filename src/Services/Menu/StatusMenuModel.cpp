#include "Services/Menu/StatusMenuModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>

QString StatusMenuModel::noteTitle(const QString& text) {
    // Only the start of the first line with words is looked at (a boundary finder analyses all of
    // the text it is given), so a note of megabytes costs no more than a short one.
    qsizetype firstWords = 0;
    while (firstWords < text.size() && text.at(firstWords) == QLatin1Char('\n'))
        ++firstWords;
    const QString head = text.mid(firstWords, titleLimit * 64);
    QString title;
    int clusters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView cluster = QStringView(head).mid(start, end - start);
        start = end;
        if (cluster == u"\n") {
            if (clusters > 0)
                break;
            continue;
        }
        if (clusters == titleLimit)
            return title + QChar(0x2026);
        title += cluster;
        ++clusters;
    }
    if (clusters == 0)
        return QStringLiteral("(empty)");
    return title;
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
