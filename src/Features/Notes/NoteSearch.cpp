#include "Features/Notes/NoteSearch.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

NoteSearch::TextSearch::TextSearch(QString key, bool turkic) : m_key(std::move(key)), m_turkic(turkic) {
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

qsizetype NoteSearch::TextSearch::indexIn(QStringView text, qsizetype from) const {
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

QString NoteSearch::searchKey(const QString& query, const QLocale& locale) {
    QString key = query.normalized(QString::NormalizationForm_C);
    const bool turkic = foldsTurkic(locale);
    const qsizetype size = key.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(key.utf16());
    QString folded(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        folded[i] = QChar(foldedUnit(units, size, i, turkic));
    return folded;
}

QString NoteSearch::searchableText(const QString& text) {
    return isPlainlyComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

bool NoteSearch::textContains(QStringView text, const QString& query, const QLocale& locale) {
    const TextSearch search(searchKey(query, locale), foldsTurkic(locale));
    return search.indexIn(searchableText(text.toString()), 0) >= 0;
}

NoteSearch::NoteSearch(const QLocale& locale) : m_locale(locale) {}

void NoteSearch::setNotes(const QList<Note>& notes) {
    // A note whose text changed is searched afresh; the others keep their answer for the query.
    // An unchanged text is the same shared buffer, so this is one pointer compare per note.
    const auto count = size_t(notes.size());
    m_texts.resize(count);
    m_textForms.resize(count, unknownForm);
    m_composedTexts.resize(count);
    m_matched.resize(count, unknownMatch);
    m_searchFrom.resize(count, 0);
    for (Answers& earlier : m_earlierAnswers)
        earlier.matched.resize(count, unknownMatch);
    for (size_t i = 0; i < count; ++i) {
        const QString& text = notes.at(qsizetype(i)).text;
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

void NoteSearch::prepare(const QString& key, const std::vector<int>& candidates) {
    // Whether a note matches is kept until its text or the query changes, so a change of notes
    // while a search is shown does not search every note again.
    if (key != m_matchedQuery)
        startAnswering(key);
    m_search.emplace(key, foldsTurkic(m_locale));
    matchInParallel(candidates);
}

bool NoteSearch::matches(int index) {
    Q_ASSERT(m_search);
    return answer(size_t(index));
}

bool NoteSearch::answer(size_t index) {
    signed char& match = m_matched[index];
    if (match == unknownMatch) {
        const qsizetype at = m_search->indexIn(composedText(index), m_searchFrom[index]);
        match = at >= 0 ? 1 : 0;
        if (at >= 0)
            m_searchFrom[index] = int(at);
    }
    return match == 1;
}

QStringView NoteSearch::composedText(size_t index) {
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

void NoteSearch::startAnswering(const QString& folded) {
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

void NoteSearch::matchInParallel(const std::vector<int>& candidates) {
    // A first letter, or a letter taken back, searches every note: the notes are split between all
    // cores. Each candidate index appears once, so each answer is written by one thread only.
    if (candidates.size() < parallelMatchMinimum)
        return;
    std::vector<std::pair<size_t, size_t>> slices;
    for (size_t start = 0; start < candidates.size(); start += parallelMatchSlice)
        slices.emplace_back(start, std::min(start + parallelMatchSlice, candidates.size()));
    QtConcurrent::blockingMap(slices, [this, &candidates](const std::pair<size_t, size_t>& slice) {
        for (size_t i = slice.first; i < slice.second; ++i) {
            answer(size_t(candidates[i]));
        }
    });
}
