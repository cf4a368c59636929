#include "Features/Overlay/Notes/ExplorerModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QStringView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The case-folded form of the text's unit at i. Folding maps each character to one character of
// the same length in UTF-16, so the folded text has a unit for each unit of the text; the halves of
// a surrogate pair are folded as the one character they make. Turkish and Azerbaijani fold I to
// dotless ı and İ to i.
char16_t foldedUnit(const char16_t* text, qsizetype size, qsizetype i, bool turkic) {
    const char16_t c = text[i];
    if (c < 0x80)
        return turkic && c == u'I' ? u'\u0131' : asciiLower(c);
    if (turkic && c == u'\u0130')
        return u'i';
    if (!QChar::isSurrogate(c))
        return char16_t(QChar::toCaseFolded(char32_t(c)));
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1]))
        return QChar::highSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1])));
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1]))
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1], c)));
    return c; // half a pair on its own stays as it is
}

bool foldsTurkic(const QLocale& locale) {
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

// Whether the text is surely in composed form (NFC) as it is: every unit below U+0300, where no
// combining mark and no character that composition changes lies. Eight units at a time where the
// processor can.
bool isPlainlyComposed(QStringView text) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi16(short(0x02FF));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Units above U+02FF leave something after an unsigned saturating subtraction of it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(block, highest), zero)) != 0xFFFF)
            return false;
    }
#endif
    for (; i < size; ++i) {
        if (data[i] > 0x02FF)
            return false;
    }
    return true;
}

// The characters of the basic plane that fold to another character, by what they fold to: the few
// units a text can hold where a folded query's first unit would be.
const QHash<char16_t, QList<char16_t>>& foldingSources() {
    static const QHash<char16_t, QList<char16_t>> sources = [] {
        QHash<char16_t, QList<char16_t>> result;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c)
                result[char16_t(folded)].append(char16_t(c));
        }
        return result;
    }();
    return sources;
}

// The first position from `from` on that holds one of the four units (repeat one to look for
// fewer), or size. Eight units at a time where the processor can.
qsizetype findAnyOf(const char16_t* data, qsizetype from, qsizetype size,
                    const std::array<char16_t, 4>& units) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(short(units[0]));
    const __m128i b = _mm_set1_epi16(short(units[1]));
    const __m128i c = _mm_set1_epi16(short(units[2]));
    const __m128i d = _mm_set1_epi16(short(units[3]));
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, a), _mm_cmpeq_epi16(block, b)),
                                          _mm_or_si128(_mm_cmpeq_epi16(block, c), _mm_cmpeq_epi16(block, d)));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        const char16_t unit = data[i];
        if (unit == units[0] || unit == units[1] || unit == units[2] || unit == units[3])
            return i;
    }
    return size;
}

} // namespace

ExplorerModel::TextSearch::TextSearch(QString key, bool turkic) : m_key(std::move(key)), m_turkic(turkic) {
    if (m_key.isEmpty() || QChar::isSurrogate(m_key.front().unicode()))
        return;
    // Where the query can start in a text: its first unit, or a unit that folds to it.
    const char16_t first = m_key.front().unicode();
    m_starts.fill(first);
    QList<char16_t> sources = foldingSources().value(first);
    if (turkic) {
        sources.removeAll(u'I');
        sources.removeAll(u'\u0130');
        if (first == u'i')
            sources.append(u'\u0130');
        else if (first == u'\u0131')
            sources.append(u'I');
    }
    if (sources.size() >= qsizetype(m_starts.size()))
        return; // not so in Unicode today; the general scan then
    std::copy(sources.cbegin(), sources.cend(), m_starts.begin() + 1);
    m_quickStart = true;
}

qsizetype ExplorerModel::TextSearch::indexIn(QStringView text, qsizetype from) const {
    // Nothing is folded ahead: each unit is folded as it is compared.
    const qsizetype length = m_key.size();
    const qsizetype size = text.size();
    if (length == 0)
        return from <= size ? from : -1;
    if (length > size)
        return -1;
    const char16_t* const data = text.utf16();
    const char16_t* const key = reinterpret_cast<const char16_t*>(m_key.utf16());
    const qsizetype lastStart = size - length;
    for (qsizetype i = from; i <= lastStart; ++i) {
        if (m_quickStart) {
            i = findAnyOf(data, i, lastStart + 1, m_starts);
            if (i > lastStart)
                return -1;
        } else if (foldedUnit(data, size, i, m_turkic) != key[0]) {
            continue;
        }
        qsizetype j = 1;
        while (j < length && foldedUnit(data, size, i + j, m_turkic) == key[j])
            ++j;
        if (j == length)
            return i;
    }
    return -1;
}

QString ExplorerModel::searchKey(const QString& query, const QLocale& locale) {
    QString key = query.normalized(QString::NormalizationForm_C);
    const bool turkic = foldsTurkic(locale);
    const qsizetype size = key.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(key.utf16());
    QString folded(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        folded[i] = QChar(foldedUnit(units, size, i, turkic));
    return folded;
}

QString ExplorerModel::searchableText(const QString& text) {
    return isPlainlyComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

bool ExplorerModel::textContains(QStringView text, const QString& query, const QLocale& locale) {
    const TextSearch search(searchKey(query, locale), foldsTurkic(locale));
    return search.indexIn(searchableText(text.toString()), 0) >= 0;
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
    noteTextChanges();
    sortAll();
    refilter();
}

QString ExplorerModel::key(const QString& query) const {
    return searchKey(query, m_locale);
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
    if (key(m_query).contains(m_rowsQuery))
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
    noteTextChanges();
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

void ExplorerModel::noteTextChanges() {
    // A note whose text changed is searched afresh; the others keep their answer for the query.
    // An unchanged text is the same shared buffer, so this is one pointer compare per note.
    const auto count = size_t(m_notes.size());
    m_texts.resize(count);
    m_textForms.resize(count, unknownForm);
    m_composedTexts.resize(count);
    m_matched.resize(count, unknownMatch);
    m_searchFrom.resize(count, 0);
    for (Answers& earlier : m_earlierAnswers)
        earlier.matched.resize(count, unknownMatch);
    for (size_t i = 0; i < count; ++i) {
        const QString& text = m_notes.at(qsizetype(i)).text;
        if (m_texts[i].constData() == text.constData() && m_texts[i].size() == text.size())
            continue;
        m_texts[i] = text;
        m_textForms[i] = unknownForm;
        m_composedTexts[i] = QString();
        m_matched[i] = unknownMatch;
        m_searchFrom[i] = 0;
        for (Answers& earlier : m_earlierAnswers)
            earlier.matched[i] = unknownMatch;
    }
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
    m_rowsQuery = key(m_query);
}

std::vector<int> ExplorerModel::filteredRows(const std::vector<int>& candidates) {
    std::vector<int> rows;
    rows.reserve(candidates.size());
    const bool byTag = m_tagFilter && m_tagFilter->isActive();
    // The query is used exactly as typed: a query of one space finds the notes with a space. A
    // note matches when its text holds the query once both are in composed form (so an accent
    // typed as a combining mark is the accented letter) and case-folded as the locale folds.
    const QString folded = key(m_query);
    const TextSearch search(folded, foldsTurkic(m_locale));
    if (!folded.isEmpty()) {
        // Whether a note matches is kept until its text or the query changes, so a change of
        // notes while a search is shown does not search every note again.
        if (folded != m_matchedQuery)
            startAnswering(folded);
        matchInParallel(candidates, search);
    }
    for (int index : candidates) {
        if (byTag && !m_tagFilter->matches(m_notes.at(index)))
            continue;
        if (!folded.isEmpty()) {
            if (!answer(size_t(index), search))
                continue;
        }
        rows.push_back(index);
    }
    return rows;
}

bool ExplorerModel::answer(size_t index, const TextSearch& search) {
    signed char& match = m_matched[index];
    if (match == unknownMatch) {
        const qsizetype at = search.indexIn(composedText(index), m_searchFrom[index]);
        match = at >= 0 ? 1 : 0;
        if (at >= 0)
            m_searchFrom[index] = int(at);
    }
    return match == 1;
}

QStringView ExplorerModel::composedText(size_t index) {
    // Decided once per text, at its first search; only a text that composition changes is copied.
    signed char& form = m_textForms[index];
    if (form == unknownForm) {
        const QString& text = m_texts[index];
        form = composedForm;
        if (!isPlainlyComposed(text)) {
            // Qt hands back the text itself, uncopied, when it is composed already.
            QString composed = text.normalized(QString::NormalizationForm_C);
            if (composed.constData() != text.constData() && composed != text) {
                m_composedTexts[index] = std::move(composed);
                form = copiedForm;
            }
        }
    }
    return form == copiedForm ? QStringView(m_composedTexts[index]) : QStringView(m_texts[index]);
}

void ExplorerModel::startAnswering(const QString& folded) {
    // Typing on: a note holding the query holds the last one within it, so its search starts
    // where the last query was first found, less the length before it in the query.
    const qsizetype within = m_matchedQuery.isEmpty() ? -1 : folded.indexOf(m_matchedQuery);
    if (within >= 0) {
        for (size_t i = 0; i < m_searchFrom.size(); ++i)
            m_searchFrom[i] = m_matched[i] == 1 ? std::max(0, m_searchFrom[i] - int(within)) : 0;
    } else {
        std::fill(m_searchFrom.begin(), m_searchFrom.end(), 0);
    }
    if (!m_matchedQuery.isEmpty())
        m_earlierAnswers.push_back({m_matchedQuery, std::move(m_matched)});
    m_matchedQuery = folded;
    // A query typed again (a letter taken back, a word typed and erased) is answered already.
    const auto again = std::find_if(m_earlierAnswers.begin(), m_earlierAnswers.end(),
                                    [&folded](const Answers& earlier) { return earlier.query == folded; });
    if (again != m_earlierAnswers.end()) {
        m_matched = std::move(again->matched);
        m_earlierAnswers.erase(again);
        return;
    }
    if (m_earlierAnswers.size() > maxEarlierAnswers)
        m_earlierAnswers.erase(m_earlierAnswers.begin());
    // A note that holds a longer query holds every part of it, and one that lacks a part of the
    // query lacks the whole: only the other notes are searched.
    m_matched.assign(m_texts.size(), unknownMatch);
    for (const Answers& earlier : m_earlierAnswers) {
        const bool longer = earlier.query.contains(folded);
        if (!longer && !folded.contains(earlier.query))
            continue;
        const signed char known = longer ? 1 : 0;
        for (size_t i = 0; i < m_matched.size(); ++i) {
            if (earlier.matched[i] == known)
                m_matched[i] = known;
        }
    }
}

void ExplorerModel::matchInParallel(const std::vector<int>& candidates, const TextSearch& search) {
    // A first letter, or a letter taken back, searches every note: the notes are split between all
    // cores. Each candidate index appears once, so each answer is written by one thread only.
    if (candidates.size() < parallelMatchMinimum)
        return;
    std::vector<std::pair<size_t, size_t>> slices;
    for (size_t start = 0; start < candidates.size(); start += parallelMatchSlice)
        slices.emplace_back(start, std::min(start + parallelMatchSlice, candidates.size()));
    QtConcurrent::blockingMap(slices, [this, &candidates, &search](const std::pair<size_t, size_t>& slice) {
        for (size_t i = slice.first; i < slice.second; ++i) {
            answer(size_t(candidates[i]), search);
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
