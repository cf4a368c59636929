/*
 * Checks the static text helpers of NoteViewerModel against hand-written tables: a note's title
 * and preview, its paragraphs, its full text without pictures, and the web addresses found in it.
 * Each _data slot adds named columns and rows, then QtTest runs the slot of the same name once per
 * row, and QFETCH reads that row's values by column name.
 */
#include "Features/Notes/NoteViewerModel.h"

#include <QTest>

using Link = NoteViewerModel::Link;

class NoteViewerModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleAndPreview_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::newRow("empty") << QString() << QString() << QString();
        // Text of only spaces, tabs and line breaks gives an empty title and preview, just as no
        // text does.
        QTest::newRow("only white space") << QStringLiteral("  \n\t\n ") << QString() << QString();
        QTest::newRow("title and paragraph") << QStringLiteral("Title\n\nSecond paragraph")
                                             << QStringLiteral("Title") << QStringLiteral("Second paragraph");
        // After the title line, the remaining lines are joined with single spaces, so B and C
        // become "B C".
        QTest::newRow("three lines") << QStringLiteral("A\nB\nC") << QStringLiteral("A")
                                     << QStringLiteral("B C");
        QTest::newRow("picture then caption")
            << QStringLiteral("![image](/tmp/p.png)\nA caption") << QString() << QStringLiteral("A caption");
        // The title skips the blank first line, but the preview starts right after that first
        // line, so "First" shows in both.
        QTest::newRow("leading blank line")
            << QStringLiteral("\nFirst\nSecond") << QStringLiteral("First") << QStringLiteral("First Second");
        // The picture is removed from the title line while the spaces on both sides stay, which
        // leaves two spaces between Look and here.
        QTest::newRow("picture inside title") << QStringLiteral("Look ![x](/p.png) here\nmore")
                                              << QStringLiteral("Look  here") << QStringLiteral("more");
        QTest::newRow("title trimmed")
            << QStringLiteral("   spaced   \nnext") << QStringLiteral("spaced") << QStringLiteral("next");
        // As the row's name says, \r and \n each end a line, so an empty line lies between A and
        // B; joined with a space it gives " B", which is trimmed to B.
        QTest::newRow("crlf leaves an empty line")
            << QStringLiteral("A\r\nB") << QStringLiteral("A") << QStringLiteral("B");
        // U+2028 and U+2029 break lines just as \n does.
        QTest::newRow("line separators")
            << QStringLiteral("A\u2028B\u2029C") << QStringLiteral("A") << QStringLiteral("B C");
        // Tags and entities are kept as typed, neither rendered nor unescaped.
        QTest::newRow("markup shown as typed")
            << QStringLiteral("<b>bold</b>\n<i>x</i> &amp;") << QStringLiteral("<b>bold</b>")
            << QStringLiteral("<i>x</i> &amp;");
        // An empty line inside the preview becomes an extra space: x, empty, y join as "x  y".
        QTest::newRow("preview joins blank lines")
            << QStringLiteral("T\nx\n\ny") << QStringLiteral("T") << QStringLiteral("x  y");
    }
    void titleAndPreview() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        QCOMPARE(NoteViewerModel::title(text), title);
        QCOMPARE(NoteViewerModel::preview(text), preview);
    }

    void paragraphs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("paragraphs");
        QTest::newRow("blank") << QStringLiteral(" \n ") << QList<QStringList>{};
        // Lines inside a paragraph keep their own spaces.
        QTest::newRow("one") << QStringLiteral("a\n b ") << QList<QStringList>{{"a", " b "}};
        // A run of blank lines, including lines of spaces or tabs, ends a paragraph once, and
        // blank lines at the start and end add no empty paragraph.
        QTest::newRow("several blank lines close once")
            << QStringLiteral("\n\na\n\n \n\t\nb\nc\n") << QList<QStringList>{{"a"}, {"b", "c"}};
    }
    void paragraphs() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, paragraphs);
        QCOMPARE(NoteViewerModel::paragraphs(text), paragraphs);
    }

    void fullTextLeavesOutPictures() {
        // A removed picture line leaves its line break, so a, picture, b gives two breaks, while
        // the whole result is trimmed and markup stays as typed.
        QCOMPARE(NoteViewerModel::fullText(QStringLiteral("a\n![image](/p.png)\nb")),
                 QStringLiteral("a\n\nb"));
        QCOMPARE(NoteViewerModel::fullText(QStringLiteral("x ![](p) y")), QStringLiteral("x  y"));
        QCOMPARE(NoteViewerModel::fullText(QStringLiteral("\n  <p>kept</p>  \n")),
                 QStringLiteral("<p>kept</p>"));
    }

    void links_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Link>>("links");
        // Builds an expected Link from its start and length in the text and the URL it should
        // open.
        const auto link = [](qsizetype start, qsizetype length, const char* url) {
            return Link{start, length, QUrl(QString::fromLatin1(url))};
        };
        QTest::newRow("none") << QStringLiteral("plain words, no address.") << QList<Link>{};
        // The link starts at 4, after "see ", and spans the 25 characters of the address, stopping
        // before the space.
        QTest::newRow("https") << QStringLiteral("see https://example.com/a?b=1 now")
                               << QList<Link>{link(4, 25, "https://example.com/a?b=1")};
        QTest::newRow("www in any case")
            << QStringLiteral("WwW.Example.com") << QList<Link>{link(0, 15, "https://WwW.Example.com")};
        QTest::newRow("http www is one link") << QStringLiteral("go http://www.example.com")
                                              << QList<Link>{link(3, 22, "http://www.example.com")};
        // Brackets and quotes around an address are not part of it: the first link starts at 1,
        // after the parenthesis, and its 13 characters end before the closing one.
        QTest::newRow("stops at closing characters")
            << QStringLiteral(
                   "(https://a.com) <www.b.org> \"http://c.net\" 'www.d.io' [http://e.com] {www.f.com}")
            << QList<Link>{link(1, 13, "https://a.com"), link(17, 9, "https://www.b.org"),
                           link(29, 12, "http://c.net"), link(44, 8, "https://www.d.io"),
                           link(55, 12, "http://e.com"), link(70, 9, "https://www.f.com")};
        // A trailing comma or full stop stays in both the span and the URL.
        QTest::newRow("full stop and comma stay inside")
            << QStringLiteral("at www.a.com/x, or http://b.com.")
            << QList<Link>{link(3, 12, "https://www.a.com/x,"), link(19, 13, "http://b.com.")};
        QTest::newRow("two links in order")
            << QStringLiteral("www.a.com https://b.com")
            << QList<Link>{link(0, 9, "https://www.a.com"), link(10, 13, "https://b.com")};
        QTest::newRow("scheme alone is no link") << QStringLiteral("http:// and https://") << QList<Link>{};
        QTest::newRow("javascript is no link") << QStringLiteral("javascript:alert(1)") << QList<Link>{};
    }
    // Sizes are compared first so the loop can index both lists, then each field alone so a
    // failure names the one that differs.
    void links() {
        QFETCH(QString, text);
        QFETCH(QList<Link>, links);
        const QList<Link> found = NoteViewerModel::links(text);
        QCOMPARE(found.size(), links.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(found[i].start, links[i].start);
            QCOMPARE(found[i].length, links[i].length);
            QCOMPARE(found[i].url, links[i].url);
        }
    }
};

QTEST_GUILESS_MAIN(NoteViewerModelTest)
#include "tst_NoteViewerModel.moc"
