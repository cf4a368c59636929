#include "Services/Menu/StatusMenuModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>
#include <vector>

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
        // Only the head is ordered, by index rather than by copying notes: the menu is rebuilt on
        // every change of a list that may hold a hundred thousand notes. The index breaks ties, so
        // equal dates keep the list's order, as a stable sort would.
        std::vector<qsizetype> newestFirst(size_t(notes.size()));
        std::iota(newestFirst.begin(), newestFirst.end(), qsizetype(0));
        const auto head = newestFirst.begin() + std::min<qsizetype>(recentLimit, notes.size());
        std::partial_sort(newestFirst.begin(), head, newestFirst.end(), [&notes](qsizetype a, qsizetype b) {
            const Timestamp& x = notes.at(a).createdAt;
            const Timestamp& y = notes.at(b).createdAt;
            if (x != y)
                return x > y;
            return a < b;
        });
        for (auto it = newestFirst.begin(); it != head; ++it) {
            const Note& note = notes.at(*it);
            entries.append({Kind::action, noteTitle(note.text), {}, Action::openNote, {}, note});
        }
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
