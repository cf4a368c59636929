/*
 * Shows the store's notes as a filtered, sorted list model. Data takes one path: m_notes is the
 * store's list; sortAll() turns it into m_order, the indices of live notes in pinned-then-date
 * order; filteredRows() keeps the entries that pass the tag filter and the search, giving m_rows,
 * the row-to-index map that every role reads through. On a store change, notesChanged() compares
 * the ids shown before and after. It then reports a plain data change, a removal of rows, a single
 * move or a full reset, trying them in that order. Selection and hover are kept by note id, and
 * each change of either refreshes ActiveRole and SelectedRole on the rows involved.
 */
#include "Features/Overlay/Notes/ExplorerModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Shared/SpokenRow.h"

#include <QScopeGuard>
#include <QStringView>
#include <QTimer>

#include <algorithm>

namespace {

// The text's lines, split at line feeds. A carriage return directly before a line feed makes one
// character with it and does not end the line there, as in the notes' own text model.
QList<QStringView> splitLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "a\r\nb\nc" gives "a\r\nb" and "c", because the line feed after the carriage
        // return is skipped.
        if (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r'))
            continue;
        lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    // The tail after the last break is always added, so empty text gives one empty line and "a\n"
    // gives "a" and "".
    lines.append(text.mid(start));
    return lines;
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
    m_search.setNotes(m_notes);
    sortAll();
    refilter();
}

ExplorerModel::~ExplorerModel() = default;

QString ExplorerModel::title(const QString& text) {
    // The first non-empty line, with its whitespace kept, so a line of spaces counts as a title.
    // Text made only of line feeds, or no text at all, is "(Untitled)".
    for (QStringView line : splitLines(text)) {
        if (!line.isEmpty())
            return line.toString();
    }
    return QStringLiteral("(Untitled)");
}

QString ExplorerModel::bodyText(const QString& text) {
    const QList<QStringView> lines = splitLines(text);
    // One line has no body. The body always starts after the first line, even when that line is
    // empty: "\nTitle\nbody" has the title "Title" and the body "Title\nbody".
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
    // A row holding -1 is one that removeRowsLeaving() has emptied but not yet removed; it answers
    // with no data.
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()) ||
        m_rows[size_t(index.row())] < 0)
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
        // Active covers both the keyboard selection and the hovered row.
        return note.id == m_selectedNoteId || note.id == m_hoverNoteId;
    case SelectedRole:
        return note.id == m_selectedNoteId;
    case Qt::AccessibleTextRole:
        return SpokenRow::noteName(note);
    case Qt::AccessibleDescriptionRole:
        return SpokenRow::notePreview(note);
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
    names.insert(SelectedRole, "selected");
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
    // A null id never matches, so an empty selection is row -1. The search is linear over the
    // shown rows.
    if (id.isNull())
        return -1;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row] >= 0 && m_notes[m_rows[row]].id == id)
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
    // m_rowsQuery is the folded key the shown rows were filtered by. When the new key contains it,
    // only the shown rows are checked again.
    beginResetModel();
    // Typing on narrows the shown rows: a note that lacks "mee" cannot contain "meet".
    if (m_search.key(m_query).contains(m_rowsQuery))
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
    // A new direction always sorts everything again, because sortAll() reuses the last order only
    // in the direction it was built for.
    beginResetModel();
    sortAll();
    refilter();
    endResetModel();
    Q_EMIT sortDescendingChanged(m_sortDescending);
}

void ExplorerModel::reset() {
    // Each setter returns early when its value is unchanged, so resetting a list that is already
    // in this state signals nothing.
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
    // Moving with the keyboard drops the hover highlight.
    setHoverNoteId({});
    const int row = rowOf(m_selectedNoteId);
    // With no shown selection the first row is chosen, whatever delta is. Otherwise the step is
    // clamped, so delta -1 on row 0 stays on row 0.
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
    // Selects the row that took the deleted note's place, or the row before it if the deleted one
    // was last. Deleting row 4 of 5 leaves 4 rows and selects row 3. m_reselecting is true only
    // during this call; the guard clears it on every way out.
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

void ExplorerModel::offerSelectedNoteActions() {
    if (hasSelection())
        Q_EMIT actionsRequested(m_selectedNoteId);
}

QList<RowAction> ExplorerModel::noteActions(const QUuid& id) {
    // The actions read the selection when they run, not when the list is built.
    return m_actions.rowActions(
        id, [this] { return m_selectedNoteId; }, [this] { deleteSelectedNote(); });
}

void ExplorerModel::clickNote(const QUuid& id) {
    if (rowOf(id) < 0)
        return;
    setSelectedNoteId(id);
    Q_EMIT openRequested(id);
}

void ExplorerModel::setPointerInside(const QUuid& id, bool inside) {
    // While another note is selected, the pointer changes nothing. Over the selected note the
    // hover is cleared, because that note is highlighted already.
    if (!m_selectedNoteId.isNull() && m_selectedNoteId != id)
        return;
    if (m_selectedNoteId == id)
        setHoverNoteId({});
    else
        setHoverNoteId(inside ? id : QUuid());
}

void ExplorerModel::notesChanged() {
    // The notes shown before, by id: most changes (a note binned, pinned or edited) keep most rows,
    // and a view keeps its place and its laid-out rows when told only what moved.
    Q_EMIT notesAboutToChange();
    std::vector<QUuid> before;
    before.reserve(m_rows.size());
    for (int index : m_rows)
        before.push_back(m_notes.at(index).id);

    m_notes = m_store->notes();
    m_search.setNotes(m_notes);
    sortAll();
    std::vector<int> rows = filteredRows(m_order);
    std::vector<QUuid> after;
    after.reserve(rows.size());
    for (int index : rows)
        after.push_back(m_notes.at(index).id);

    // Same ids in the same order: only the contents may differ, so every row is reported changed.
    if (before == after) {
        m_rows = std::move(rows);
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // With fewer rows, try to report removals; with the same count, try a single move; anything
    // else resets the model.
    if (after.size() < before.size() && removeRowsLeaving(before, after, rows))
        return;
    if (after.size() == before.size() && moveOneRow(before, after, rows))
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool ExplorerModel::removeRowsLeaving(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                                      std::vector<int>& rows) {
    // Only when the rows left are the rows shown before, in the same order, less some.
    std::vector<int> current(before.size(), -1);
    size_t next = 0;
    // Walks both lists together. Before A B C D and after A C gives current = [A, -1, C, -1] (as
    // note indices), and next reaches 2.
    for (size_t row = 0; row < before.size() && next < after.size(); ++row) {
        if (before[row] == after[next])
            current[row] = rows[next++];
    }
    // An id in after that is not matched in order, such as a new or moved note, means this is not
    // a pure removal.
    if (next != after.size())
        return false;
    // The removed rows hold no note until they are gone; nothing asks for them meanwhile.
    m_rows = std::move(current);
    // Runs of -1 are removed from the end backward, one beginRemoveRows per run, so the earlier
    // row numbers stay valid. For A - C - that removes row 3, then row 1.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (m_rows[size_t(last)] >= 0) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && m_rows[size_t(first - 1)] < 0)
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
    Q_ASSERT(m_rows == rows);
    // The rows left are reported changed, because their notes' contents may have changed as well.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    return true;
}

bool ExplorerModel::moveOneRow(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                               std::vector<int>& rows) {
    // A pinned or edited note takes a new place; the others keep their order.
    size_t head = 0;
    // head is the length of the common prefix and tail the start of the common suffix. Before A B
    // C D and after B C A D give head 0 and tail 3, so from is 0 and to is 2.
    while (head < before.size() && before[head] == after[head])
        ++head;
    size_t tail = before.size();
    while (tail > head && before[tail - 1] == after[tail - 1])
        --tail;
    // Within [head, tail) one row went from one end to the other.
    const int from = int(head);
    const int to = int(tail) - 1;
    // A moved down: B C moved up one place (before[1..3) equals after[0..2)) and A landed at 2.
    const bool movedDown =
        std::equal(before.begin() + from + 1, before.begin() + to + 1, after.begin() + from) &&
        before[size_t(from)] == after[size_t(to)];
    const bool movedUp = std::equal(before.begin() + from, before.begin() + to, after.begin() + from + 1) &&
                         before[size_t(to)] == after[size_t(from)];
    if (!movedDown && !movedUp)
        return false;
    const int source = movedDown ? from : to;
    // Qt's destination is the row the moved row goes before, in the old numbering, so a move down
    // targets to + 1: moving row 0 to row 2 asks for destination 3.
    const int destination = movedDown ? to + 1 : from;
    beginMoveRows({}, source, source, {}, destination);
    m_rows = std::move(rows);
    endMoveRows();
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    return true;
}

void ExplorerModel::sortAll() {
    // The keys sit side by side so ordering many notes does not chase each note's fields.
    std::vector<SortKey> keys(size_t(m_notes.size()));
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        const Note& note = m_notes.at(i);
        // Notes that are not live get a key but no place in the order.
        keys[size_t(i)] = {note.isLive(), note.pinned, note.lastEdited().secondsSinceReferenceDate()};
    }
    // Pinned first, then by date in the chosen direction; the index keeps equal dates in store
    // order, which makes this the stable sort the list promises.
    const bool descending = m_sortDescending;
    const auto before = [&keys, descending](int a, int b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (x.pinned != y.pinned)
            return x.pinned;
        if (x.date != y.date)
            return descending ? x.date > y.date : x.date < y.date;
        return a < b;
    };

    // A save, pin or binning changes a note or two (and a new note comes at the end): those are
    // taken out of the last order and put back in their places, instead of ordering every note.
    if (m_sortedDescending == descending && keys.size() >= m_sortKeys.size() && !m_sortKeys.empty()) {
        std::vector<int> changed;
        // The scan stops once more than maxResortedNotes notes have changed, and then everything
        // is sorted again below.
        for (size_t i = 0; i < keys.size() && changed.size() <= maxResortedNotes; ++i) {
            if (i >= m_sortKeys.size() || !(keys[i] == m_sortKeys[i]))
                changed.push_back(int(i));
        }
        if (changed.size() <= maxResortedNotes) {
            std::vector<char> moving(keys.size(), 0);
            for (int index : changed)
                moving[size_t(index)] = 1;
            // Changed notes are taken out, and each live one is put back by binary search into the
            // rest, which stays sorted.
            std::erase_if(m_order, [&moving](int index) { return moving[size_t(index)] != 0; });
            for (int index : changed) {
                if (keys[size_t(index)].live)
                    m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), index, before), index);
            }
            m_sortKeys = std::move(keys);
            return;
        }
    }

    // Full sort: live notes only, with the comparator above; it records the direction for the next
    // reuse.
    m_order.clear();
    m_order.reserve(keys.size());
    for (int i = 0; i < int(keys.size()); ++i) {
        if (keys[size_t(i)].live)
            m_order.push_back(i);
    }
    std::sort(m_order.begin(), m_order.end(), before);
    m_sortKeys = std::move(keys);
    m_sortedDescending = descending;
}

void ExplorerModel::refilter() {
    filterRows(m_order);
}

void ExplorerModel::filterRows(const std::vector<int>& candidates) {
    m_rows = filteredRows(candidates);
    // Records the key these rows were filtered with, which setQuery() uses to narrow them.
    m_rowsQuery = m_search.key(m_query);
}

std::vector<int> ExplorerModel::filteredRows(const std::vector<int>& candidates) {
    std::vector<int> rows;
    rows.reserve(candidates.size());
    const bool byTag = m_tagFilter && m_tagFilter->isActive();
    const QString folded = m_search.key(m_query);
    // The search is prepared with the candidates only, so narrowing checks just the rows that were
    // shown.
    if (!folded.isEmpty())
        m_search.prepare(folded, candidates);
    for (int index : candidates) {
        // A note must pass the tag filter when it is active and the search when the key is not
        // empty. The candidates keep their order.
        if (byTag && !m_tagFilter->matches(m_notes.at(index)))
            continue;
        if (!folded.isEmpty() && !m_search.matches(index))
            continue;
        rows.push_back(index);
    }
    return rows;
}

void ExplorerModel::setSelectedNoteId(const QUuid& id) {
    if (id == m_selectedNoteId)
        return;
    const QUuid previous = m_selectedNoteId;
    m_selectedNoteId = id;
    // Both the old row and the new row are refreshed, so the highlight moves from one to the
    // other.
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
    // A null id or a note that is not shown emits nothing. Only the two highlight roles are named
    // in the signal.
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {ActiveRole, SelectedRole});
}
