#include "Features/Overlay/Notes/ExplorerModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include <QScopeGuard>
#include <QStringView>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// The text's lines, split at line feeds. A carriage return directly before a line feed makes one
// character with it and does not end the line there, as in the notes' own text model.
QList<QStringView> splitLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r'))
            continue;
        lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// Whether haystack contains needle. Scans for the needle's first byte with memchr, which is much
// faster on note-sized texts than a general substring search set up anew for every note.
bool containsBytes(const QByteArray& haystack, const QByteArray& needle) {
    const qsizetype length = needle.size();
    if (length > haystack.size())
        return false;
    const char* position = haystack.constData();
    const char* const lastStart = position + (haystack.size() - length);
    const char first = needle.front();
    while (position <= lastStart) {
        position = static_cast<const char*>(std::memchr(position, first, size_t(lastStart - position + 1)));
        if (!position)
            return false;
        if (std::memcmp(position + 1, needle.constData() + 1, size_t(length - 1)) == 0)
            return true;
        ++position;
    }
    return false;
}

} // namespace

ExplorerModel::ExplorerModel(TagFilter* tagFilter, NoteStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(&store), m_tagFilter(tagFilter), m_actions(store, tagFilter) {
    Q_ASSERT(tagFilter);
    connect(&m_actions, &NoteListActions::pinned, this, &ExplorerModel::notePinned);
    connect(&m_actions, &NoteListActions::removed, this, &ExplorerModel::noteDeleted);
    connect(m_store, &NoteStore::notesChanged, this, &ExplorerModel::notesChanged);
    connect(m_tagFilter, &TagFilter::tagChanged, this, [this] {
        beginResetModel();
        refilter();
        endResetModel();
    });
    m_notes = m_store->notes();
    refoldTexts();
    sortAll();
    refilter();
}

ExplorerModel::~ExplorerModel() = default;

QString ExplorerModel::title(const QString& text) {
    for (QStringView line : splitLines(text)) {
        if (!line.isEmpty())
            return line.toString();
    }
    return QStringLiteral("(Untitled)");
}

QString ExplorerModel::bodyText(const QString& text) {
    const QList<QStringView> lines = splitLines(text);
    if (lines.size() < 2)
        return {};
    // Everything after the first line feed, which is what joining the later lines gives.
    const qsizetype firstBreak = lines.first().size() + 1;
    return QStringView(text).mid(firstBreak).trimmed().toString();
}

int ExplorerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ExplorerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Note& note = noteAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return title(note.text);
    case NoteIdRole:
        return note.id;
    case BodyRole:
        return bodyText(note.text);
    case DateTextRole:
        return noteDateText(note);
    case PinnedRole:
        return note.pinned;
    case TagsRole:
        return note.tags;
    case ActiveRole:
        return note.id == m_selectedNoteId || note.id == m_hoverNoteId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ExplorerModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NoteIdRole, "noteId");
    names.insert(TitleRole, "title");
    names.insert(BodyRole, "body");
    names.insert(DateTextRole, "dateText");
    names.insert(PinnedRole, "pinned");
    names.insert(TagsRole, "tags");
    names.insert(ActiveRole, "active");
    return names;
}

QList<Note> ExplorerModel::filteredNotes() const {
    QList<Note> notes;
    notes.reserve(qsizetype(m_rows.size()));
    for (int index : m_rows)
        notes.append(m_notes[index]);
    return notes;
}

const Note& ExplorerModel::noteAt(int row) const {
    return m_notes[m_rows[size_t(row)]];
}

int ExplorerModel::rowOf(const QUuid& id) const {
    if (id.isNull())
        return -1;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_notes[m_rows[row]].id == id)
            return int(row);
    }
    return -1;
}

ExplorerModel::EmptyState ExplorerModel::emptyState() const {
    // A search in progress says more than the tag filter.
    if (!m_query.isEmpty())
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No notes found"),
                QStringLiteral("Try a different search term")};
    if (m_tagFilter && m_tagFilter->isActive())
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No notes found"),
                QStringLiteral("No notes match this tag")};
    return {QStringLiteral("note.text"), QStringLiteral("Your saved notes appear here"),
            QStringLiteral("Press Ctrl+N for new note")};
}

void ExplorerModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    beginResetModel();
    // Typing on narrows the shown rows: a note that lacks "mee" cannot contain "meet".
    if (m_query.toCaseFolded().toUtf8().contains(m_rowsQuery))
        filterRows(m_rows);
    else
        refilter();
    endResetModel();
    Q_EMIT queryChanged(m_query);
}

void ExplorerModel::setSortDescending(bool descending) {
    if (descending == m_sortDescending)
        return;
    m_sortDescending = descending;
    beginResetModel();
    sortAll();
    refilter();
    endResetModel();
    Q_EMIT sortDescendingChanged(m_sortDescending);
}

void ExplorerModel::reset() {
    setQuery({});
    setSortDescending(true);
    setSelectedNoteId({});
    setHoverNoteId({});
}

void ExplorerModel::selectNextNote(int delta) {
    if (m_rows.empty()) {
        setSelectedNoteId({});
        setHoverNoteId({});
        return;
    }
    setHoverNoteId({});
    const int row = rowOf(m_selectedNoteId);
    if (row < 0) {
        setSelectedNoteId(noteAt(0).id);
        return;
    }
    setSelectedNoteId(noteAt(std::clamp(row + delta, 0, rowCount() - 1)).id);
}

void ExplorerModel::deleteSelectedNote() {
    const int row = rowOf(m_selectedNoteId);
    if (row < 0)
        return;
    const QUuid id = m_selectedNoteId;
    m_actions.remove(id);
    // On the next turn, so the list is read after the store has published the deletion.
    QTimer::singleShot(0, this, [this, row] { reselectAfterDeletion(row); });
}

void ExplorerModel::reselectAfterDeletion(int index) {
    m_reselecting = true;
    const auto done = qScopeGuard([this] { m_reselecting = false; });
    const int count = rowCount();
    if (count == 0)
        setSelectedNoteId({});
    else if (index < count)
        setSelectedNoteId(noteAt(index).id);
    else if (index - 1 >= 0 && index - 1 < count)
        setSelectedNoteId(noteAt(index - 1).id);
    else
        setSelectedNoteId(noteAt(0).id);
}

void ExplorerModel::openSelectedNote() {
    if (rowOf(m_selectedNoteId) >= 0)
        Q_EMIT openRequested(m_selectedNoteId);
}

void ExplorerModel::clickNote(const QUuid& id) {
    if (rowOf(id) < 0)
        return;
    setSelectedNoteId(id);
    Q_EMIT openRequested(id);
}

void ExplorerModel::setPointerInside(const QUuid& id, bool inside) {
    if (!m_selectedNoteId.isNull() && m_selectedNoteId != id)
        return;
    if (m_selectedNoteId == id)
        setHoverNoteId({});
    else
        setHoverNoteId(inside ? id : QUuid());
}

void ExplorerModel::notesChanged() {
    beginResetModel();
    m_notes = m_store->notes();
    refoldTexts();
    sortAll();
    refilter();
    endResetModel();
}

void ExplorerModel::refoldTexts() {
    m_texts.resize(size_t(m_notes.size()));
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        FoldedText& entry = m_texts[size_t(i)];
        const QString& text = m_notes.at(i).text;
        if (entry.source.constData() == text.constData() && entry.source.size() == text.size())
            continue;
        entry.source = text;
        entry.folded = text.toCaseFolded().toUtf8();
    }
}

void ExplorerModel::sortAll() {
    // The keys sit side by side so ordering many notes does not chase each note's fields.
    struct Key {
        bool pinned;
        double date;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(m_notes.size()));
    for (int i = 0; i < int(m_notes.size()); ++i) {
        const Note& note = m_notes.at(i);
        if (note.isLive())
            keys.push_back({note.pinned, note.lastEdited().secondsSinceReferenceDate(), i});
    }
    // Pinned first, then by date in the chosen direction; the index keeps equal dates in store
    // order, which makes this the stable sort the list promises.
    const bool descending = m_sortDescending;
    std::sort(keys.begin(), keys.end(), [descending](const Key& a, const Key& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.date != b.date)
            return descending ? a.date > b.date : a.date < b.date;
        return a.index < b.index;
    });
    m_order.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        m_order[i] = keys[i].index;
}

void ExplorerModel::refilter() {
    filterRows(m_order);
}

void ExplorerModel::filterRows(const std::vector<int>& candidates) {
    std::vector<int> rows;
    rows.reserve(candidates.size());
    const bool byTag = m_tagFilter && m_tagFilter->isActive();
    // The query is used exactly as typed: a query of one space finds the notes with a space. Both
    // sides are case-folded UTF-8, where a byte match is a match of whole characters.
    const QByteArray folded = m_query.toCaseFolded().toUtf8();
    for (int index : candidates) {
        if (byTag && !m_tagFilter->matches(m_notes.at(index)))
            continue;
        if (!folded.isEmpty() && !containsBytes(m_texts[size_t(index)].folded, folded))
            continue;
        rows.push_back(index);
    }
    m_rows = std::move(rows);
    m_rowsQuery = folded;
}

void ExplorerModel::setSelectedNoteId(const QUuid& id) {
    if (id == m_selectedNoteId)
        return;
    const QUuid previous = m_selectedNoteId;
    m_selectedNoteId = id;
    emitActiveChanged(previous);
    emitActiveChanged(id);
    Q_EMIT selectedNoteIdChanged(id);
}

void ExplorerModel::setHoverNoteId(const QUuid& id) {
    if (id == m_hoverNoteId)
        return;
    const QUuid previous = m_hoverNoteId;
    m_hoverNoteId = id;
    emitActiveChanged(previous);
    emitActiveChanged(id);
    Q_EMIT hoverNoteIdChanged(id);
}

void ExplorerModel::emitActiveChanged(const QUuid& id) {
    const int row = rowOf(id);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {ActiveRole});
}
