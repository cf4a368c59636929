/*
 * Checks NoteSearch in two ways. The static textContains is compared with Qt's own
 * case-insensitive contains over the basic plane, then against a table of folding cases in English
 * and Turkish locales. An instance is also tested: it is given notes with setNotes, prepared with
 * key(query) and a list of note indexes, then asked matches(index) for each note. Every test calls
 * them in that order. The instance tests check that answers carried from one query to the next,
 * and across edits, equal a fresh textContains on the same text.
 */
#include "Features/Notes/NoteSearch.h"

#include <QRandomGenerator>
#include <QTest>

// Which notes hold a query: fully case-folded as a localised case-insensitive match folds (ß is
// ss, İ is i), and the answers kept between queries and edits always the ones a fresh search gives.
class NoteSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSearchFindsEachCharacterByItsOwnCases() {
        // Every character of the basic plane, found in a text by itself, by its upper case and by
        // its lower case, and a different character never taken for it. Not by the upper case:
        // ı, which Unicode keeps apart from I outside Turkish, and the few whose upper case is
        // several characters with a combining mark (ΐ), which composition makes another letter.
        const QString around = QStringLiteral("ab  cd");
        // Runs from the space up to the last unit of the basic plane. The surrogate range is
        // skipped because a lone half of a pair is not a character by itself.
        for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // Below 0x10000 each value fits in one UTF-16 unit, so char16_t holds it without loss.
            const QString one = QString(QChar(char16_t(c)));
            // Letters and spaces sit on both sides, so a match has to be found in the middle of
            // the text and not only at either end.
            const QString text = QStringLiteral("ab ") + one + QStringLiteral(" cd");
            // toUpper is a full mapping and may give several characters, as ß gives SS.
            const QString upper = one.toUpper();
            // True only when the upper case has more than one unit and one of them is a combining
            // mark; such characters are let off the upper-case check.
            const bool upperComposes =
                upper.size() > 1 && std::any_of(upper.cbegin(), upper.cend(), [](QChar u) { return u.isMark(); });
            // All three must hold: the character itself, its lower case and, unless excepted, its
            // upper case.
            const bool found = NoteSearch::textContains(text, one) &&
                               NoteSearch::textContains(text, one.toLower()) &&
                               (c == 0x0131 || upperComposes || NoteSearch::textContains(text, upper));
            // A text without the character must answer as Qt's case-insensitive contains does, so
            // no character folds onto a, b, c, d or the space unless Qt agrees.
            const bool strayed =
                NoteSearch::textContains(around, one) != around.contains(one, Qt::CaseInsensitive);
            // The failure names the code point as U+ followed by four hex digits, so one run
            // reports the first character that fails.
            if (!found || strayed)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }

    void aSearchMatchesTheFoldedTextHoldingTheFoldedQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("found");
        const QString english = QStringLiteral("en");
        const QString turkish = QStringLiteral("tr");
        QTest::newRow("capitals") << QStringLiteral("Weekly MEETING notes") << QStringLiteral("meeting")
                                  << english << true;
        QTest::newRow("accents in capitals") << QStringLiteral("Trip to Zürich") << QStringLiteral("ZÜRICH")
                                             << english << true;
        QTest::newRow("an accent is no other letter")
            << QStringLiteral("Trip to Zürich") << QStringLiteral("zurich") << english << false;
        QTest::newRow("sharp s found by ss") << QStringLiteral("Straße") << QStringLiteral("strasse") << english
                                             << true;
        QTest::newRow("sharp s found by SS") << QStringLiteral("Straße") << QStringLiteral("STRASSE") << english
                                             << true;
        QTest::newRow("SS found by sharp s") << QStringLiteral("GROSSE Pläne") << QStringLiteral("große")
                                             << english << true;
        QTest::newRow("sharp s itself") << QStringLiteral("STRAßE") << QStringLiteral("straß") << english
                                        << true;
        // The capital sharp s folds as ß does, so it is found by ss.
        QTest::newRow("capital sharp s") << QStringLiteral("STRAẞE") << QStringLiteral("strasse") << english
                                         << true;
        QTest::newRow("half a sharp s") << QStringLiteral("Straße") << QStringLiteral("strase") << english
                                        << false;
        QTest::newRow("dotted capital I found by i")
            << QStringLiteral("İstanbul") << QStringLiteral("istanbul") << english << true;
        QTest::newRow("dotted capital I found by i with a dot")
            << QStringLiteral("İstanbul") << QStringLiteral("i̇stanbul") << english << true;
        QTest::newRow("dotted capital I in Turkish") << QStringLiteral("İstanbul") << QStringLiteral("istanbul")
                                                     << turkish << true;
        QTest::newRow("I is dotless in Turkish") << QStringLiteral("IRMAK") << QStringLiteral("ırmak")
                                                 << turkish << true;
        QTest::newRow("I is no dotless i elsewhere")
            << QStringLiteral("IRMAK") << QStringLiteral("ırmak") << english << false;
        QTest::newRow("I is no i in Turkish") << QStringLiteral("IRMAK") << QStringLiteral("irmak") << turkish
                                              << false;
        QTest::newRow("ligature") << QStringLiteral("ﬁne") << QStringLiteral("fine") << english << true;
        QTest::newRow("ligature in the query") << QStringLiteral("FFI") << QStringLiteral("ﬃ") << english
                                               << true;
        QTest::newRow("Greek with iota subscript")
            << QStringLiteral("ᾼ") << QStringLiteral("αι") << english << true;
        // The Kelvin sign is built with QChar so that the row holds that sign and not a plain K;
        // it folds to k.
        QTest::newRow("Kelvin sign") << (QStringLiteral("300 ") + QChar(0x212A)) << QStringLiteral("300 k")
                                     << english << true;
        QTest::newRow("beyond the basic plane")
            << QStringLiteral("Deseret 𐐀𐐨 word") << QStringLiteral("𐐨𐐨 W") << english << true;
        // A lone high surrogate in both text and query must still match itself, while A still
        // matches a beside it.
        QTest::newRow("half a pair") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                     << (QStringLiteral("A") + QChar(0xD800)) << english << true;
        QTest::newRow("query longer than text") << QStringLiteral("ab") << QStringLiteral("abc") << english
                                                << false;
        QTest::newRow("at the very end") << QStringLiteral("x plan") << QStringLiteral("PLAN") << english
                                         << true;
        QTest::newRow("a space") << QStringLiteral("two words") << QStringLiteral(" ") << english << true;
        QTest::newRow("no space") << QStringLiteral("one") << QStringLiteral(" ") << english << false;
        // Traced with the folded query "meet": the starts at 0 and at 2 both read "meme" and fail
        // at the fourth letter, and the start at 4 holds.
        QTest::newRow("a start that fails, then one that holds")
            << QStringLiteral("mememeet") << QStringLiteral("MEET") << english << true;
    }
    void aSearchMatchesTheFoldedTextHoldingTheFoldedQuery() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, language);
        QFETCH(bool, found);
        // The locale is made from its name, en or tr.
        const QLocale locale(language);
        QCOMPARE(NoteSearch::textContains(text, query, locale), found);
        // And the same as one of many notes, with a query typed on to it.
        NoteSearch search(locale);
        // Note 0 never matches any row's query, so the text under test is always note 1.
        search.setNotes({Note{QUuid::createUuid(), QStringLiteral("nothing here")}, Note{QUuid::createUuid(), text}});
        // Preparing the first character, then the whole query, copies typing, so the second answer
        // may build on the results kept from the first.
        search.prepare(search.key(query.left(1)), {0, 1});
        search.prepare(search.key(query), {0, 1});
        // The answer kept for the note must equal the static answer for the same locale.
        QCOMPARE(search.matches(1), found);
    }

    // Queries typed on, taken back and typed again, and texts edited between them, over enough
    // notes that the first search of a query is shared between the cores: every answer is the
    // one a fresh search of that text gives.
    void keptAnswersAreTheOnesAFreshSearchGives() {
        const QStringList words = {QStringLiteral("meet"),      QStringLiteral("Meeting"),
                                   QStringLiteral("STRASSE"),   QStringLiteral("straße"),
                                   QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"),
                                   QStringLiteral("plan"),      QStringLiteral("me"),
                                   QStringLiteral("İstanbul"),  QStringLiteral("i\u0307stanbul")};
        // A fixed seed gives every run the same notes, edits and queries.
        QRandomGenerator random(11);
        const auto someText = [&] {
            QString text;
            // One to four words, each followed by a space, so the same word can appear more than
            // once in a text.
            for (int i = 0, count = 1 + random.bounded(4); i < count; ++i)
                text += words[random.bounded(words.size())] + QLatin1Char(' ');
            return text;
        };
        QList<Note> notes;
        // There are 9000 notes, enough that the first search of a query is split between cores.
        for (int i = 0; i < 9000; ++i)
            notes.append(Note{QUuid::createUuid(), someText()});

        const QLocale locale(QLocale::English);
        NoteSearch search(locale);
        search.setNotes(notes);
        // all lists every index, so each prepare covers the whole list.
        std::vector<int> all(size_t(notes.size()));
        for (int i = 0; i < int(all.size()); ++i)
            all[size_t(i)] = i;
        // The queries grow, shrink back (mee after meet), and jump to unrelated ones. Kept answers
        // are tested when a query is extended, taken back and replaced.
        const QStringList queries = {
            QStringLiteral("m"),       QStringLiteral("me"),   QStringLiteral("mee"),
            QStringLiteral("meet"),    QStringLiteral("mee"),  QStringLiteral("meeti"),
            QStringLiteral("s"),       QStringLiteral("ss"),   QStringLiteral("strass"),
            QStringLiteral("stra"),    QStringLiteral("caf"),  QStringLiteral("CAF\u00c9"),
            QStringLiteral("e "),      QStringLiteral("meet"), QStringLiteral("me"),
            QStringLiteral("plan me"), QStringLiteral("an"),   QStringLiteral("m"),
            QStringLiteral("bul"),     QStringLiteral("nbul"), QStringLiteral("istanbul"),
            QStringLiteral("ss"),      QStringLiteral("aße"),  QStringLiteral("e")};
        // Three passes over the 24 queries make 72 steps.
        for (int step = 0; step < queries.size() * 3; ++step) {
            const QString& query = queries[step % queries.size()];
            // On steps 3, 7, 11 and so on, 50 notes chosen at random get new text before the query
            // is prepared. The same note may be chosen twice.
            if (step % 4 == 3) {
                // Edits between queries: a few texts change, the others keep their buffers.
                for (int i = 0; i < 50; ++i)
                    notes[random.bounded(notes.size())].text = someText();
                search.setNotes(notes);
            }
            search.prepare(search.key(query), all);
            for (int i = 0; i < notes.size(); ++i) {
                // Every note is compared, so a note wrongly left out fails just as a wrong match
                // does.
                if (search.matches(i) != NoteSearch::textContains(notes[i].text, query, locale))
                    QFAIL(qPrintable(QStringLiteral("step %1, query \"%2\", note \"%3\"")
                                         .arg(step)
                                         .arg(query, notes[i].text)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(NoteSearchTest)
#include "tst_NoteSearch.moc"
