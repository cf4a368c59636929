#include "Features/Notes/NoteSearch.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <bitset>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The case-folded form of the text's unit at i, for a character that folds to one character (the
// few that fold to several are spelled out before a text is searched: see expandedFolds). Such a
// character folds to one of the same length in UTF-16, so the folded text has a unit for each unit
// of the text; the halves of a surrogate pair are folded as the one character they make. İ folds
// to i in every language, as a localised match takes it; Turkish and Azerbaijani also fold I to
// dotless ı.
char16_t foldedUnit(const char16_t* text, qsizetype size, qsizetype i, bool turkic) {
    const char16_t c = text[i];
    if (c < 0x80)
        return turkic && c == u'I' ? u'\u0131' : asciiLower(c);
    if (c == u'\u0130')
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

// The characters that fold to more than one (ß to ss, the ligature ﬁ to fi, ᾳ to αι...), with what
// they fold to, folded. A character whose upper case is several characters folds to them, folded;
// one that folds to such a character (ẞ to ß) folds on to what that one does. Those whose folded
// form holds a combining mark (ǰ, ΐ and others of polytonic Greek) are left as they are: texts
// are compared composed, and composition would only make them the one character again.
struct ExpandedFolds {
    QHash<char16_t, QString> folds;
    std::bitset<0x10000> expands; // by unit: whether folds holds it
};

const ExpandedFolds& expandedFolds() {
    static const ExpandedFolds expansions = [] {
        ExpandedFolds result;
        const auto foldEach = [](const QString& text) {
            QString folded = text;
            for (QChar& unit : folded)
                unit = QChar(char16_t(QChar::toCaseFolded(char32_t(unit.unicode()))));
            return folded;
        };
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (QChar::isSurrogate(c) || c == 0x0130)
                continue;
            const QString upper = QString(QChar(char16_t(c))).toUpper();
            if (upper.size() > 1 && std::none_of(upper.cbegin(), upper.cend(), [](QChar unit) { return unit.isMark(); }))
                result.folds.insert(char16_t(c), foldEach(upper));
        }
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            const char32_t folded = QChar::isSurrogate(c) ? c : QChar::toCaseFolded(c);
            if (folded != c && folded <= 0xFFFF && result.folds.contains(char16_t(folded)))
                result.folds.insert(char16_t(c), result.folds.value(char16_t(folded)));
        }
        for (auto it = result.folds.cbegin(); it != result.folds.cend(); ++it)
            result.expands.set(it.key());
        return result;
    }();
    return expansions;
}

// Whether the text is surely in composed form (NFC) as it is: every unit below U+0300, where no
// combining mark and no character that composition changes lies; and if so, whether it holds one of
// the two characters there that fold to several (ß, ŉ), and whether ß is the only one. One pass,
// eight units at a time where the processor can.
struct PlainShape {
    bool composed = false;
    bool sharpS = false;
    bool apostropheN = false;
};

PlainShape plainShape(QStringView text) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    PlainShape shape{true};
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi16(short(0x02FF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i sharpS = _mm_set1_epi16(short(0x00DF));
    const __m128i apostropheN = _mm_set1_epi16(short(0x0149));
    __m128i sharpSFound = zero;
    __m128i apostropheNFound = zero;
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Units above U+02FF leave something after an unsigned saturating subtraction of it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(block, highest), zero)) != 0xFFFF)
            return {};
        sharpSFound = _mm_or_si128(sharpSFound, _mm_cmpeq_epi16(block, sharpS));
        apostropheNFound = _mm_or_si128(apostropheNFound, _mm_cmpeq_epi16(block, apostropheN));
    }
    shape.sharpS = _mm_movemask_epi8(sharpSFound) != 0;
    shape.apostropheN = _mm_movemask_epi8(apostropheNFound) != 0;
#endif
    for (; i < size; ++i) {
        const char16_t unit = data[i];
        if (unit > 0x02FF)
            return {};
        shape.sharpS = shape.sharpS || unit == 0x00DF;
        shape.apostropheN = shape.apostropheN || unit == 0x0149;
    }
    return shape;
}

bool isPlainlyComposed(QStringView text) {
    return plainShape(text).composed;
}

// Whether the unit at i folds to other than one unit: to several, or to none (a dot above an i,
// since ı̇ is how İ is written in lower case outside Turkish, and İ folds to i).
bool foldsUnevenly(const char16_t* text, qsizetype i, const ExpandedFolds& expansions) {
    const char16_t unit = text[i];
    return expansions.expands.test(unit) ||
           (unit == u'\u0307' && i > 0 && (text[i - 1] == u'i' || text[i - 1] == u'I'));
}

// Whether some unit of the text folds to several units (and whether all those are ß or ẞ, which
// fold to ss), and whether some folds to none.
struct UnevenFolds {
    bool expands = false;
    bool onlySharpS = true;
    bool drops = false;
};

UnevenFolds unevenFoldsIn(QStringView text) {
    const ExpandedFolds& expansions = expandedFolds();
    const char16_t* data = text.utf16();
    UnevenFolds found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (foldsUnevenly(data, i, expansions)) {
            if (data[i] == u'\u0307') {
                found.drops = true;
            } else {
                found.expands = true;
                found.onlySharpS = found.onlySharpS && (data[i] == u'\u00DF' || data[i] == u'\u1E9E');
            }
        }
    }
    return found;
}

// The folded form of the text's unit at i: its units (none, one or a few) in units, the one unit
// of most characters kept in single.
int foldedUnitsAt(const char16_t* text, qsizetype size, qsizetype i, bool turkic, const ExpandedFolds& expansions,
                  const char16_t*& units, char16_t& single) {
    if (foldsUnevenly(text, i, expansions)) {
        if (text[i] == u'\u0307')
            return 0;
        const QString& folded = *expansions.folds.constFind(text[i]);
        units = reinterpret_cast<const char16_t*>(folded.utf16());
        return int(folded.size());
    }
    single = foldedUnit(text, size, i, turkic);
    units = &single;
    return 1;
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

// The first position from `from` on that holds one of the units (repeat one to look for fewer),
// or size. Eight units at a time where the processor can.
template <size_t N>
qsizetype findAnyOf(const char16_t* data, qsizetype from, qsizetype size, const std::array<char16_t, N>& units) {
    qsizetype i = from;
#if defined(__SSE2__)
    std::array<__m128i, N> wanted;
    for (size_t k = 0; k < N; ++k)
        wanted[k] = _mm_set1_epi16(short(units[k]));
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
        for (size_t k = 1; k < N; ++k)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        if (std::find(units.cbegin(), units.cend(), data[i]) != units.cend())
            return i;
    }
    return size;
}

} // namespace

NoteSearch::TextSearch::TextSearch(QString key, bool turkic)
    : m_key(std::move(key)), m_turkic(turkic), m_holdsS(m_key.contains(u's')) {
    if (m_key.isEmpty() || QChar::isSurrogate(m_key.front().unicode()))
        return;
    // Where the query can start in a text: its first unit, or a unit that folds to it (or, in a
    // text with characters that fold to several, to several holding it).
    const char16_t first = m_key.front().unicode();
    QList<char16_t> sources = foldingSources().value(first);
    // İ folds to i in every language; Turkish and Azerbaijani fold I to dotless ı.
    sources.removeAll(u'\u0130');
    if (first == u'i')
        sources.append(u'\u0130');
    if (turkic) {
        sources.removeAll(u'I');
        if (first == u'\u0131')
            sources.append(u'I');
    }
    if (sources.size() < qsizetype(m_starts.size())) {
        m_starts.fill(first);
        std::copy(sources.cbegin(), sources.cend(), m_starts.begin() + 1);
        m_quickStart = true;
    }
    const ExpandedFolds& expansions = expandedFolds();
    for (auto it = expansions.folds.cbegin(); it != expansions.folds.cend(); ++it) {
        if (it->contains(QChar(first)))
            sources.append(it.key());
    }
    if (sources.size() < qsizetype(m_unevenStarts.size())) {
        m_unevenStarts.fill(first);
        std::copy(sources.cbegin(), sources.cend(), m_unevenStarts.begin() + 1);
        m_unevenQuickStart = true;
    }
}

qsizetype NoteSearch::TextSearch::indexIn(QStringView text, qsizetype from, bool uneven) const {
    if (uneven)
        return indexInUneven(text, from);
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

qsizetype NoteSearch::TextSearch::indexInUneven(QStringView text, qsizetype from) const {
    // The folded text is not as long as the text here: a match may start inside what one unit
    // folds to, and the key is followed over the folded units of the units after it.
    const qsizetype length = m_key.size();
    const qsizetype size = text.size();
    if (length == 0)
        return from <= size ? from : -1;
    const ExpandedFolds& expansions = expandedFolds();
    const char16_t* const data = text.utf16();
    const char16_t* const key = reinterpret_cast<const char16_t*>(m_key.utf16());
    const auto matchesFrom = [&](qsizetype i, int k) {
        const char16_t* units = nullptr;
        char16_t single = 0;
        int count = foldedUnitsAt(data, size, i, m_turkic, expansions, units, single);
        for (qsizetype j = 0; j < length;) {
            if (k >= count) {
                if (++i >= size)
                    return false;
                count = foldedUnitsAt(data, size, i, m_turkic, expansions, units, single);
                k = 0;
                continue;
            }
            if (units[k] != key[j])
                return false;
            ++k;
            ++j;
        }
        return true;
    };
    for (qsizetype i = from; i < size; ++i) {
        if (m_unevenQuickStart) {
            i = findAnyOf(data, i, size, m_unevenStarts);
            if (i >= size)
                return -1;
        }
        const char16_t* units = nullptr;
        char16_t single = 0;
        const int count = foldedUnitsAt(data, size, i, m_turkic, expansions, units, single);
        for (int k = 0; k < count; ++k) {
            if (units[k] == key[0] && matchesFrom(i, k))
                return i;
        }
    }
    return -1;
}

QString NoteSearch::searchKey(const QString& query, const QLocale& locale) {
    // The query is folded ahead, each character that folds to several or to none as it does.
    const QString composed = composedText(query);
    const bool turkic = foldsTurkic(locale);
    const ExpandedFolds& expansions = expandedFolds();
    const qsizetype size = composed.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(composed.utf16());
    QString folded;
    folded.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t* unitsAt = nullptr;
        char16_t single = 0;
        const int count = foldedUnitsAt(units, size, i, turkic, expansions, unitsAt, single);
        folded.append(reinterpret_cast<const QChar*>(unitsAt), count);
    }
    return folded;
}

QString NoteSearch::composedText(const QString& text) {
    return isPlainlyComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

bool NoteSearch::textContains(QStringView text, const QString& query, const QLocale& locale) {
    const TextSearch search(searchKey(query, locale), foldsTurkic(locale));
    const QString composed = composedText(text.toString());
    const UnevenFolds uneven = unevenFoldsIn(composed);
    return search.indexIn(composed, 0, uneven.expands || uneven.drops) >= 0;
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
        const QStringView text = searchedText(index);
        const signed char form = m_textForms[index];
        // A text whose only characters that fold to several are ß is searched as any other for a
        // query without an s: its ß never takes part in a match.
        const bool uneven = (form & unevenForm) && !((form & onlySharpSForm) && !m_search->holdsS());
        const qsizetype at = m_search->indexIn(text, m_searchFrom[index], uneven);
        match = at >= 0 ? 1 : 0;
        if (at >= 0)
            m_searchFrom[index] = int(at);
    }
    return match == 1;
}

QStringView NoteSearch::searchedText(size_t index) {
    // Decided once per text, at its first search; only a text that composition changes is copied.
    signed char& form = m_textForms[index];
    if (form == unknownForm) {
        const QString& text = m_texts[index];
        form = 0;
        const PlainShape shape = plainShape(text);
        if (shape.composed) {
            if (shape.apostropheN)
                form = unevenForm;
            else if (shape.sharpS)
                form = unevenForm | onlySharpSForm;
        } else {
            // Qt hands back the text itself, uncopied, when it is composed already.
            QString composed = text.normalized(QString::NormalizationForm_C);
            if (composed.constData() != text.constData() && composed != text) {
                m_composedTexts[index] = std::move(composed);
                form |= copiedForm;
            }
            const UnevenFolds uneven =
                unevenFoldsIn(form & copiedForm ? QStringView(m_composedTexts[index]) : QStringView(text));
            if (uneven.expands || uneven.drops)
                form |= unevenForm;
            if (uneven.drops)
                form |= droppingForm;
            else if (uneven.expands && uneven.onlySharpS)
                form |= onlySharpSForm;
        }
    }
    return form & copiedForm ? QStringView(m_composedTexts[index]) : QStringView(m_texts[index]);
}

void NoteSearch::startAnswering(const QString& folded) {
    // Typing on: a note holding the query holds the last one within it, so its search starts
    // where the last query was first found, less the length before it in the query.
    const qsizetype within = m_matchedQuery.isEmpty() ? -1 : folded.indexOf(m_matchedQuery);
    if (within >= 0) {
        // Not in a text with characters that fold to none: there the query can start further back.
        for (size_t i = 0; i < m_searchFrom.size(); ++i)
            m_searchFrom[i] = m_matched[i] == 1 && (m_textForms[i] & droppingForm) == 0
                                  ? std::max(0, m_searchFrom[i] - int(within))
                                  : 0;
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
