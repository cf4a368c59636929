#pragma once

#include "Features/Notes/Note.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// Which notes hold a query, as the notes explorer searches: both the text and the query in composed
// form (NFC), so canonically equivalent text is equal, and fully case-folded as a localised
// case-insensitive match folds them: ß and ẞ are ss, the ligature ﬁ is fi, İ (and i with a dot
// above) is i, and Turkish and Azerbaijani fold I to dotless ı. The query is used exactly as typed:
// a query of one space finds the notes with a space.
//
// Typing must stay fluid with many notes, so the search keeps whether each note matched the last
// query (asked again only for texts that changed) and the answers to the last few other queries.
// A keystroke then is one pass over the candidates, shared between the cores when they are many.
// Texts are case-folded as they are compared, so nothing is prepared before the first search and
// no folded copy of the notes is kept; only a text that composition changes is copied. A text with
// a character that folds to several (a German ß) is followed unit by unit past it.
class NoteSearch {
public:
    explicit NoteSearch(const QLocale& locale = QLocale());

    // The query as the search looks for it: composed, then case-folded as the locale folds.
    static QString searchKey(const QString& query, const QLocale& locale);
    QString key(const QString& query) const { return searchKey(query, m_locale); }
    // Whether the text holds the query as the search compares them. The text is never folded as
    // a copy.
    static bool textContains(QStringView text, const QString& query, const QLocale& locale = QLocale());

    // The notes searched, by index; a note whose text changed since the last call is searched
    // afresh, the others keep their answers. An unchanged text is the same shared buffer, so this
    // is one pointer compare per note.
    void setNotes(const QList<Note>& notes);
    // Makes key (a key(), not empty) the query that matches() answers, and answers it at once for
    // the candidates (note indices) on all cores when they are many.
    void prepare(const QString& key, const std::vector<int>& candidates);
    // Whether note index holds the prepared query.
    bool matches(int index);

private:
    // One query, ready to be looked for in many texts (from several threads at once).
    class TextSearch {
    public:
        // key: a searchKey().
        TextSearch(QString key, bool turkic);
        // Where the text, case-folded, first holds the key at or after from; -1 when nowhere.
        // uneven: the text holds characters that fold to several (or to none).
        qsizetype indexIn(QStringView text, qsizetype from, bool uneven) const;

        // Whether the key holds an s, which a ß in a text can take part in.
        bool holdsS() const { return m_holdsS; }

    private:
        qsizetype indexInUneven(QStringView text, qsizetype from) const;

        QString m_key;
        bool m_turkic = false;
        bool m_holdsS = false;
        std::array<char16_t, 4> m_starts{}; // the units a match can start with
        bool m_quickStart = false;          // whether m_starts holds them all
        // The same in a text with characters that fold to several: those among them that fold to
        // several holding the first unit too.
        std::array<char16_t, 8> m_unevenStarts{};
        bool m_unevenQuickStart = false;
    };

    // A text in composed form; one that is already is not copied.
    static QString composedText(const QString& text);
    QStringView searchedText(size_t index); // note index's text as it is searched
    void startAnswering(const QString& folded);
    bool answer(size_t index); // whether note index matches the current search
    void matchInParallel(const std::vector<int>& candidates);

    QLocale m_locale; // how case is folded
    std::optional<TextSearch> m_search;
    std::vector<QString> m_texts; // per note index: the text last searched (shared)
    // Per note index: whether the text is searched as a composed copy (held in m_composedTexts)
    // and whether it holds characters that fold to several, or unknownForm before its first search.
    std::vector<signed char> m_textForms;
    std::vector<QString> m_composedTexts;
    static constexpr signed char unknownForm = -1;
    static constexpr signed char copiedForm = 1;
    static constexpr signed char unevenForm = 2;   // some character folds to several or to none
    static constexpr signed char droppingForm = 4; // some character folds to none
    static constexpr signed char onlySharpSForm = 8; // those that fold to several are all ß or ẞ
    std::vector<signed char> m_matched; // per note index: 1, 0, or unknownMatch
    QString m_matchedQuery;             // the folded query m_matched answers
    // Per note index, for a note that holds m_matchedQuery or is not answered yet: where its first
    // match is, or can be at the earliest.
    std::vector<int> m_searchFrom;
    // The answers to the last few other queries, oldest first, kept as m_matched is.
    struct Answers {
        QString query;
        std::vector<signed char> matched;
    };
    std::vector<Answers> m_earlierAnswers;
    static constexpr size_t maxEarlierAnswers = 8;
    static constexpr signed char unknownMatch = -1;
    static constexpr size_t parallelMatchMinimum = 8192; // fewer candidates are matched in one pass
    static constexpr size_t parallelMatchSlice = 4096;
};
