/*
 * Checks TagExtractor::extractTags against a table of hand-picked notes and against referenceTags,
 * a pair of regular expressions it must agree with. It also compares the two on 20000 random
 * strings built from pieces chosen to reach its edge cases. The reference first finds every web
 * address. It then drops any hashtag match that overlaps an address or follows a backslash,
 * lower-cases the captured name, removes duplicates and sorts. So every expected list in the table
 * is lower-case, unique and sorted. The random generator is seeded, so each run draws the same
 * strings.
 */
#include "Features/Notes/TagExtractor.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// The two expressions the scanner stands for, run by the regular-expression engine, with ICU's
// meaning of \s spelled out.
QStringList referenceTags(const QString& text) {
    const QRegularExpression web(QStringLiteral("https?://[^\\t\\n\\f\\r\\p{Z}]+"));
    // The name must begin with an ASCII letter or digit, and only then may hyphens and underscores
    // follow. So "#-no" and "#_no" match nothing, and "#cafébar" stops before "é", giving "caf".
    const QRegularExpression hashtag(QStringLiteral("#([a-zA-Z0-9]+[a-zA-Z0-9\\-\\_]*)"));
    // Start and end offsets, in UTF-16 code units, of every address match, gathered before the
    // hashtag pass so that any tag inside or straddling an address can be dropped.
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const QRegularExpressionMatch& match : web.globalMatch(text))
        ranges.append({match.capturedStart(), match.capturedEnd()});
    QStringList tags;
    for (const QRegularExpressionMatch& match : hashtag.globalMatch(text)) {
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (std::any_of(ranges.cbegin(), ranges.cend(),
                        [&](const auto& range) { return start < range.second && range.first < end; }))
            continue;
        // A backslash right before the hash escapes the tag. Global matching resumes after the
        // skipped match, so in "\#abc#def" only "#abc" is lost and "#def" glued to it is still
        // found.
        if (start > 0 && text.at(start - 1) == u'\\')
            continue;
        // Only the capture, without the hash, is lower-cased, so "#Zeta" and "#zeta" collapse into
        // one "zeta".
        const QString name = match.captured(1).toLower();
        if (!tags.contains(name))
            tags.append(name);
    }
    // The sort compares code units case-sensitively: "-" (0x2D) < "1" (0x31) < "_" (0x5F) < "b".
    // That gives the code-order row a, a-b, a1, a_, a_b, ab.
    tags.sort();
    return tags;
}

} // namespace

class TagExtractorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extractsTags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");

        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("no hash") << QStringLiteral("just words") << QStringList();
        QTest::newRow("case and duplicates, sorted")
            << QStringLiteral("#Zeta #alpha #ALPHA #zeta #Alpha") << QStringList{"alpha", "zeta"};
        QTest::newRow("code order") << QStringLiteral("#ab #a #a_b #a-b #a1 #a_")
                                    << QStringList{"a", "a-b", "a1", "a_", "a_b", "ab"};
        QTest::newRow("digits only") << QStringLiteral("room #101") << QStringList{"101"};
        QTest::newRow("hyphen or underscore first") << QStringLiteral("#-no #_no") << QStringList();
        QTest::newRow("trailing hyphen and underscore")
            << QStringLiteral("#todo- #wip_") << QStringList{"todo-", "wip_"};
        QTest::newRow("punctuation ends the tag")
            << QStringLiteral("#one. #two, #three: #four; #five! #six? (#seven)")
            << QStringList{"five", "four", "one", "seven", "six", "three", "two"};
        QTest::newRow("glued to a word") << QStringLiteral("word#tag") << QStringList{"tag"};
        QTest::newRow("two hashes") << QStringLiteral("##double") << QStringList{"double"};
        QTest::newRow("lone hash") << QStringLiteral("# heading #") << QStringList();
        QTest::newRow("escaped") << QStringLiteral("\\#not #yes") << QStringList{"yes"};
        QTest::newRow("escaped and plain") << QStringLiteral("\\#same and #same") << QStringList{"same"};
        QTest::newRow("escaped then glued") << QStringLiteral("\\#abc#def") << QStringList{"def"};
        QTest::newRow("escape at the start") << QStringLiteral("#start \\#x") << QStringList{"start"};
        QTest::newRow("web address fragment")
            << QStringLiteral("see https://example.com/page#section and #real") << QStringList{"real"};
        QTest::newRow("http fragment") << QStringLiteral("http://a.b/#frag") << QStringList();
        QTest::newRow("upper-case scheme")
            << QStringLiteral("HTTPS://example.com/#frag") << QStringList{"frag"};
        QTest::newRow("address ends at whitespace")
            << QStringLiteral("https://x.org/p\t#after") << QStringList{"after"};
        QTest::newRow("address ends at a no-break space")
            << QStringLiteral("https://x.org/p\u00a0#after") << QStringList{"after"};
        QTest::newRow("tag right before an address")
            << QStringLiteral("#tag https://x.org/#no") << QStringList{"tag"};
        QTest::newRow("tag glued to an address start")
            << QStringLiteral("#taghttps://x.org/#no") << QStringList();
        QTest::newRow("scheme without address") << QStringLiteral("https:// #yes") << QStringList{"yes"};
        QTest::newRow("accented fourth letter") << QStringLiteral("#cafébar") << QStringList{"caf"};
        QTest::newRow("accented first letter") << QStringLiteral("#école") << QStringList();
        // Emoji and supplementary letters take two UTF-16 units each, so these rows check that
        // tags after them are still found by both sides.
        QTest::newRow("emoji first, tag at the very end")
            << QStringLiteral("😀😀 note #last") << QStringList{"last"};
        QTest::newRow("emoji and supplementary characters throughout")
            << QStringLiteral("👍🏽 𝒜 #mid 🇫🇷 text #end") << QStringList{"end", "mid"};
        QTest::newRow("emoji right before the hash") << QStringLiteral("😀#glued") << QStringList{"glued"};
        QTest::newRow("multi-line") << QStringLiteral("Title #a\nbody #B\r\n#c")
                                    << QStringList{"a", "b", "c"};
    }
    void extractsTags() {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        // The reference is held to the same table as the extractor, so the random comparison below
        // measures against a reference pinned to these cases.
        QCOMPARE(TagExtractor::extractTags(text), tags);
        QCOMPARE(referenceTags(text), tags);
    }

    void agreesWithTheRegularExpressions() {
        // The hash is listed twice so that it is drawn more often. The list also holds a
        // backslash, pieces of a scheme, several kinds of space (tab, newline, no-break space,
        // line separator, vertical tab), punctuation, an accented letter and emoji, so that joins
        // produce escapes, addresses cut at odd places and tags glued to them.
        const QStringList pieces = {"#",  "#",   "\\", "http", "https", "://", ":", "/",       " ",      "\t",
                                    "\n", "a",   "Z",  "7",    "-",     "_",   ".", "\u00a0",  "\u2028", "é",
                                    "😀",  "tag", "s",  "x",    "\v",    ",",   "?", "👍🏽"};
        // A fixed seed makes every run draw the same strings, so any failure repeats.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            // The upper bound is exclusive, so each text has 1 to 15 pieces.
            const int length = random.bounded(1, 16);
            for (int i = 0; i < length; ++i)
                text += pieces.at(random.bounded(pieces.size()));
            const QStringList expected = referenceTags(text);
            // The first mismatch prints the text and stops the test.
            if (TagExtractor::extractTags(text) != expected)
                QFAIL(qPrintable(QStringLiteral("differs for \"%1\"").arg(text)));
        }
    }
};

QTEST_GUILESS_MAIN(TagExtractorTest)
#include "tst_TagExtractor.moc"
