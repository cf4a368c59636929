#include "Features/Overlay/Notes/ExplorerModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include <QScopeGuard>
#include <QStringView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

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

bool isAscii(QStringView text) {
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// Whether an ASCII text, case-folded, contains a case-folded ASCII needle. An ASCII text folds to
// its lower case, so it is compared as it stands, one lower-cased character at a time.
bool asciiTextContains(QStringView text, const QByteArray& needle) {
    const qsizetype length = needle.size();
    if (length > text.size())
        return false;
    const char16_t* const data = text.utf16();
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    const auto first = char16_t(uchar(needle.front()));
    const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - (u'a' - u'A')) : first;
    const qsizetype lastStart = text.size() - length;
    for (qsizetype i = 0; i <= lastStart; ++i) {
        if (data[i] != first && data[i] != firstUpper)
            continue;
        qsizetype j = 1;
        while (j < length && lower(data[i + j]) == char16_t(uchar(needle[j])))
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

// Characters whose folding is more than one character, or that are half of a pair: Qt folds them.
bool foldsSpecially(char16_t c) {
    return c == 0x00DF || c == 0x0130 || c == 0x0149 || c == 0x01F0 || c == 0x0390 || c == 0x03B0 ||
           c == 0x0587 || (c >= 0x1E96 && c <= 0x1E9E) || (c >= 0x1F50 && c <= 0x1FFF) ||
           (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFB00 && c <= 0xFB17);
}

} // namespace

QByteArray ExplorerModel::searchKey(const QString& text) {
    // Folding each character on its own and writing its UTF-8 by hand is several times faster
    // than Qt's folding of the whole string, and gives the same bytes.
    const char16_t* const data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    QByteArray folded(size, Qt::Uninitialized);
    char* buffer = folded.data();
    qsizetype written = 0;
    const auto room = [&](qsizetype bytes, qsizetype next) {
        // The rest of the text needs at least one byte per unit.
        if (written + bytes + (size - next) > folded.size()) {
            folded.resize(written + bytes + (size - next) + 64);
            buffer = folded.data();
        }
    };
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = data[i];
        if (c < 0x80) {
            buffer[written++] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
            ++i;
        } else if (!foldsSpecially(c)) {
            const auto f = char16_t(QChar::toCaseFolded(char32_t(c)));
            room(3, i + 1);
            char* out = buffer + written;
            if (f < 0x80) {
                out[0] = char(f);
                written += 1;
            } else if (f < 0x800) {
                out[0] = char(0xC0 | (f >> 6));
                out[1] = char(0x80 | (f & 0x3F));
                written += 2;
            } else {
                out[0] = char(0xE0 | (f >> 12));
                out[1] = char(0x80 | ((f >> 6) & 0x3F));
                out[2] = char(0x80 | (f & 0x3F));
                written += 3;
            }
            ++i;
        } else {
            qsizetype end = i + 1;
            while (end < size && foldsSpecially(data[end]))
                ++end;
            const QByteArray run = QStringView(data + i, end - i).toString().toCaseFolded().toUtf8();
            room(run.size(), end);
            std::memcpy(buffer + written, run.constData(), size_t(run.size()));
            written += run.size();
            i = end;
        }
    }
    folded.truncate(written);
    return folded;
}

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
    beginResetModel();
    // Typing on narrows the shown rows: a note that lacks "mee" cannot contain "meet".
    if (searchKey(m_query).contains(m_rowsQuery))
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
    // The notes shown before, by id: most changes (a note binned, pinned or edited) keep most rows,
    // and a view keeps its place and its laid-out rows when told only what moved.
    Q_EMIT notesAboutToChange();
    std::vector<QUuid> before;
    before.reserve(m_rows.size());
    for (int index : m_rows)
        before.push_back(m_notes.at(index).id);

    m_notes = m_store->notes();
    refoldTexts();
    sortAll();
    std::vector<int> rows = filteredRows(m_order);
    std::vector<QUuid> after;
    after.reserve(rows.size());
    for (int index : rows)
        after.push_back(m_notes.at(index).id);

    if (before == after) {
        m_rows = std::move(rows);
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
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
    for (size_t row = 0; row < before.size() && next < after.size(); ++row) {
        if (before[row] == after[next])
            current[row] = rows[next++];
    }
    if (next != after.size())
        return false;
    // The removed rows hold no note until they are gone; nothing asks for them meanwhile.
    m_rows = std::move(current);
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
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    return true;
}

bool ExplorerModel::moveOneRow(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                               std::vector<int>& rows) {
    // A pinned or edited note takes a new place; the others keep their order.
    size_t head = 0;
    while (head < before.size() && before[head] == after[head])
        ++head;
    size_t tail = before.size();
    while (tail > head && before[tail - 1] == after[tail - 1])
        --tail;
    // Within [head, tail) one row went from one end to the other.
    const int from = int(head);
    const int to = int(tail) - 1;
    const bool movedDown =
        std::equal(before.begin() + from + 1, before.begin() + to + 1, after.begin() + from) &&
        before[size_t(from)] == after[size_t(to)];
    const bool movedUp = std::equal(before.begin() + from, before.begin() + to, after.begin() + from + 1) &&
                         before[size_t(to)] == after[size_t(from)];
    if (!movedDown && !movedUp)
        return false;
    const int source = movedDown ? from : to;
    const int destination = movedDown ? to + 1 : from;
    beginMoveRows({}, source, source, {}, destination);
    m_rows = std::move(rows);
    endMoveRows();
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    return true;
}

void ExplorerModel::refoldTexts() {
    // Folding every text takes a while with many notes; the explorer opens at once and folds them
    // in small batches meanwhile, or all at once when a search needs them sooner.
    m_texts.resize(size_t(m_notes.size()));
    m_foldedCount = 0;
    scheduleFolding();
}

void ExplorerModel::foldTexts(size_t upTo) {
    const size_t end = std::min(upTo, m_texts.size());
    const auto foldRange = [this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            FoldedText& entry = m_texts[i];
            const QString& text = m_notes.at(qsizetype(i)).text;
            if (entry.source.constData() == text.constData() && entry.source.size() == text.size())
                continue;
            entry.source = text;
            entry.ascii = isAscii(text);
            entry.folded = entry.ascii ? QByteArray() : searchKey(text);
            if (i < m_matched.size())
                m_matched[i] = unknownMatch;
        }
    };
    if (end > m_foldedCount + foldBatch) {
        // A search came before the batches were done: the rest is folded on every core at once.
        // Each text is read and each entry written by one thread only.
        std::vector<size_t> starts;
        for (size_t start = m_foldedCount; start < end; start += foldBatch / 4)
            starts.push_back(start);
        QtConcurrent::blockingMap(starts, [&foldRange, end](size_t start) {
            foldRange(start, std::min(start + foldBatch / 4, end));
        });
    } else {
        foldRange(m_foldedCount, end);
    }
    m_foldedCount = std::max(m_foldedCount, end);
}

void ExplorerModel::scheduleFolding() {
    if (m_foldingScheduled || m_foldedCount >= m_texts.size())
        return;
    m_foldingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_foldingScheduled = false;
        foldTexts(m_foldedCount + foldBatch);
        scheduleFolding();
    });
}

void ExplorerModel::sortAll() {
    // The keys sit side by side so ordering many notes does not chase each note's fields.
    std::vector<SortKey> keys(size_t(m_notes.size()));
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        const Note& note = m_notes.at(i);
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
        for (size_t i = 0; i < keys.size() && changed.size() <= maxResortedNotes; ++i) {
            if (i >= m_sortKeys.size() || !(keys[i] == m_sortKeys[i]))
                changed.push_back(int(i));
        }
        if (changed.size() <= maxResortedNotes) {
            std::vector<char> moving(keys.size(), 0);
            for (int index : changed)
                moving[size_t(index)] = 1;
            std::erase_if(m_order, [&moving](int index) { return moving[size_t(index)] != 0; });
            for (int index : changed) {
                if (keys[size_t(index)].live)
                    m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), index, before), index);
            }
            m_sortKeys = std::move(keys);
            return;
        }
    }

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
    m_rowsQuery = searchKey(m_query);
}

std::vector<int> ExplorerModel::filteredRows(const std::vector<int>& candidates) {
    std::vector<int> rows;
    rows.reserve(candidates.size());
    const bool byTag = m_tagFilter && m_tagFilter->isActive();
    // The query is used exactly as typed: a query of one space finds the notes with a space. Both
    // sides are case-folded UTF-8, where a byte match is a match of whole characters.
    const QByteArray folded = searchKey(m_query);
    if (!folded.isEmpty()) {
        foldTexts(m_texts.size());
        // Whether a note matches is kept until its text or the query changes, so a change of
        // notes while a search is shown does not search every note again.
        if (folded != m_matchedQuery) {
            m_matched.assign(m_texts.size(), unknownMatch);
            m_matchedQuery = folded;
        }
        m_matched.resize(m_texts.size(), unknownMatch);
        matchInParallel(candidates, folded);
    }
    const bool foldedIsAscii = isAscii(folded);
    for (int index : candidates) {
        if (byTag && !m_tagFilter->matches(m_notes.at(index)))
            continue;
        if (!folded.isEmpty()) {
            signed char& match = m_matched[size_t(index)];
            if (match == unknownMatch)
                match = contains(m_texts[size_t(index)], folded, foldedIsAscii) ? 1 : 0;
            if (match == 0)
                continue;
        }
        rows.push_back(index);
    }
    return rows;
}

bool ExplorerModel::contains(const FoldedText& text, const QByteArray& folded, bool foldedIsAscii) {
    if (text.ascii)
        return foldedIsAscii && asciiTextContains(text.source, folded);
    return containsBytes(text.folded, folded);
}

void ExplorerModel::matchInParallel(const std::vector<int>& candidates, const QByteArray& folded) {
    // A first letter, or a letter taken back, searches every note: the notes are split between all
    // cores. Each candidate index appears once, so each answer is written by one thread only.
    if (candidates.size() < parallelMatchMinimum)
        return;
    const bool foldedIsAscii = isAscii(folded);
    std::vector<std::pair<size_t, size_t>> slices;
    for (size_t start = 0; start < candidates.size(); start += parallelMatchSlice)
        slices.emplace_back(start, std::min(start + parallelMatchSlice, candidates.size()));
    QtConcurrent::blockingMap(
        slices, [this, &candidates, &folded, foldedIsAscii](const std::pair<size_t, size_t>& slice) {
            for (size_t i = slice.first; i < slice.second; ++i) {
                const auto index = size_t(candidates[i]);
                signed char& match = m_matched[index];
                if (match == unknownMatch)
                    match = contains(m_texts[index], folded, foldedIsAscii) ? 1 : 0;
            }
        });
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
