#include "Features/Notes/NoteSearch.h"

#include <QRandomGenerator>
#include <QTest>

// Which notes hold a query: each character folded as Qt folds it, and the answers kept between
// queries and edits always the ones a fresh search gives.
class NoteSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSearchFoldsEachCharacterAsQtDoes() {
        // Every character of the basic plane, found in a text by its own folded form and by that
        // of its upper case, and a different character never taken for it.
        for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString one = QString(QChar(char16_t(c)));
            const QString text = QStringLiteral("ab ") + one + QStringLiteral(" cd");
            const QString upper = one.toUpper();
            const bool found = NoteSearch::textContains(text, one.toCaseFolded()) &&
                               (upper.size() != 1 || NoteSearch::textContains(text, upper.toCaseFolded()) ==
                                                         text.toCaseFolded().contains(upper.toCaseFolded()));
            const bool strayed = NoteSearch::textContains(QStringLiteral("ab  cd"), one.toCaseFolded()) !=
                                 QStringLiteral("ab  cd").contains(one.toCaseFolded());
            if (!found || strayed)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }

    void aSearchMatchesTheFoldedTextHoldingTheFoldedQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("capitals") << QStringLiteral("Weekly MEETING notes") << QStringLiteral("meeting");
        QTest::newRow("accents in capitals") << QStringLiteral("Trip to Zürich") << QStringLiteral("ZÜRICH");
        QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("STRASSE");
        QTest::newRow("sharp s itself") << QStringLiteral("STRAßE") << QStringLiteral("straß");
        QTest::newRow("dotted capital I") << QStringLiteral("İstanbul") << QStringLiteral("i̇stanbul");
        QTest::newRow("ligature") << QStringLiteral("ﬁne") << QStringLiteral("fine");
        QTest::newRow("Kelvin sign") << (QStringLiteral("300 ") + QChar(0x212A)) << QStringLiteral("300 k");
        QTest::newRow("beyond the basic plane")
            << QStringLiteral("Deseret 𐐀𐐨 word") << QStringLiteral("𐐨𐐨 W");
        QTest::newRow("half a pair") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                     << (QStringLiteral("A") + QChar(0xD800));
        QTest::newRow("query longer than text") << QStringLiteral("ab") << QStringLiteral("abc");
        QTest::newRow("at the very end") << QStringLiteral("x plan") << QStringLiteral("PLAN");
        QTest::newRow("a space") << QStringLiteral("two words") << QStringLiteral(" ");
        QTest::newRow("no space") << QStringLiteral("one") << QStringLiteral(" ");
        QTest::newRow("a start that fails, then one that holds")
            << QStringLiteral("mememeet") << QStringLiteral("MEET");
    }
    void aSearchMatchesTheFoldedTextHoldingTheFoldedQuery() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(NoteSearch::textContains(text, query.toCaseFolded()),
                 text.toCaseFolded().contains(query.toCaseFolded()));
    }

    // Queries typed on, taken back and typed again, and texts edited between them, over enough
    // notes that the first search of a query is shared between the cores: every answer is the
    // one a fresh search of that text gives.
    void keptAnswersAreTheOnesAFreshSearchGives() {
        const QStringList words = {QStringLiteral("meet"),      QStringLiteral("Meeting"),
                                   QStringLiteral("STRASSE"),   QStringLiteral("straße"),
                                   QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"),
                                   QStringLiteral("plan"),      QStringLiteral("me")};
        QRandomGenerator random(11);
        const auto someText = [&] {
            QString text;
            for (int i = 0, count = 1 + random.bounded(4); i < count; ++i)
                text += words[random.bounded(words.size())] + QLatin1Char(' ');
            return text;
        };
        QList<Note> notes;
        for (int i = 0; i < 9000; ++i)
            notes.append(Note{QUuid::createUuid(), someText()});

        const QLocale locale(QLocale::English);
        NoteSearch search(locale);
        search.setNotes(notes);
        std::vector<int> all(size_t(notes.size()));
        for (int i = 0; i < int(all.size()); ++i)
            all[size_t(i)] = i;
        const QStringList queries = {
            QStringLiteral("m"),       QStringLiteral("me"),   QStringLiteral("mee"),
            QStringLiteral("meet"),    QStringLiteral("mee"),  QStringLiteral("meeti"),
            QStringLiteral("s"),       QStringLiteral("ss"),   QStringLiteral("strass"),
            QStringLiteral("stra"),    QStringLiteral("caf"),  QStringLiteral("CAF\u00c9"),
            QStringLiteral("e "),      QStringLiteral("meet"), QStringLiteral("me"),
            QStringLiteral("plan me"), QStringLiteral("an"),   QStringLiteral("m")};
        for (int step = 0; step < queries.size() * 3; ++step) {
            const QString& query = queries[step % queries.size()];
            if (step % 4 == 3) {
                // Edits between queries: a few texts change, the others keep their buffers.
                for (int i = 0; i < 50; ++i)
                    notes[random.bounded(notes.size())].text = someText();
                search.setNotes(notes);
            }
            search.prepare(search.key(query), all);
            for (int i = 0; i < notes.size(); ++i) {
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
