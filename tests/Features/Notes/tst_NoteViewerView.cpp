/*
 * Tests the widgets that show a note: NoteViewerView in its compact form, with a title label and a
 * preview label, and in its full form, with a LinkedTextView, plus the line breaking and text
 * direction of ElidedTextLabel. wholeTextLines is the reference for the label: it lays out the
 * whole text at once, and the label's visible lines and height must match it at several widths.
 * Other checks walk the text document's character formats to find links, or render a label into an
 * image and look at where its dark pixels fall. QTEST_MAIN is used because these tests create
 * widgets.
 */
#include "Features/Notes/ElidedTextLabel.h"
#include "Features/Notes/LinkedTextView.h"
#include "Features/Notes/NoteViewerView.h"

#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// The lines of a label as the whole text laid out at once gives them: all lines but the last as
// they wrap, the last one the rest of the text, cut with an ellipsis where it does not fit.
QStringList wholeTextLines(QString text, const QFont& font, int width, int maximumLines) {
    // No text, or no room for it, gives no lines at all.
    if (text.isEmpty() || width <= 0)
        return {};
    // Line breaks become spaces, so the text is laid out as one paragraph that wraps only at the
    // width.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // QString::isRightToLeft looks at the first character with a strong direction, so Arabic text
    // is laid out from the right, as the label is expected to do.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once maximumLines - 1 lines are taken, the next line gets all the rest of the text, cut
        // with an ellipsis at the width; with maximumLines 1, that is the first line itself.
        if (lines.size() == maximumLines - 1) {
            // elidedText measures the rest as one line, so it adds an ellipsis only when the rest
            // is wider than the width.
            lines.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    // Each beginLayout is closed with endLayout.
    layout.endLayout();
    return lines;
}
} // namespace

class NoteViewerViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compactFormShowsTitleAndPreviewAsTyped() {
        // The last argument true gives the compact form, which setCompact(false) later leaves; the
        // picture line is skipped and the markup shows as typed.
        NoteViewerView viewer(QStringLiteral("<b>Title</b> &amp;\n![image](/p.png)\n<i>body</i>"), 13,
                              Qt::white, true);
        viewer.resize(400, 80);
        QVERIFY(viewer.titleLabel());
        QCOMPARE(viewer.titleLabel()->text(), QStringLiteral("<b>Title</b> &amp;"));
        QCOMPARE(viewer.previewLabel()->text(), QStringLiteral("<i>body</i>"));
        QCOMPARE(viewer.titleLabel()->font().pixelSize(), 15);
        // The compact form creates no full text view.
        QCOMPARE(viewer.fullTextView(), nullptr);
    }

    void blankTextShowsNothing() {
        // Blank text creates neither label, and switching to the full form then gives a view with
        // empty text.
        NoteViewerView viewer(QStringLiteral(" \n\n "), 13, Qt::white, true);
        QCOMPARE(viewer.titleLabel(), nullptr);
        QCOMPARE(viewer.previewLabel(), nullptr);
        viewer.setCompact(false);
        QVERIFY(viewer.fullTextView());
        QCOMPARE(viewer.fullTextView()->toPlainText(), QString());
    }

    void longTextsAreCut() {
        // Forty copies of the sentence are far more than a 300-pixel-wide title or preview can
        // hold, so both must be cut.
        const QString words = QStringLiteral("many words in a row ").repeated(40);
        NoteViewerView viewer(words + QStringLiteral("\n") + words, 13, Qt::white, true);
        viewer.resize(300, 120);
        // The viewer is shown and exposed so the labels are laid out at their real size before
        // their lines are read.
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QStringList title = viewer.titleLabel()->visibleLines();
        QCOMPARE(title.size(), 1);
        // U+2026, the ellipsis, marks where the text was cut.
        QVERIFY(title.first().endsWith(QChar(0x2026)));
        const QStringList preview = viewer.previewLabel()->visibleLines();
        QCOMPARE(preview.size(), 2);
        QVERIFY(preview.last().endsWith(QChar(0x2026)));
    }

    // Only as much of a long text is laid out as its lines can hold; what shows is what laying out
    // all of it would show, at every width a layout may ask about.
    void linesAreThoseOfTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLines");
        // The rows cover ordinary words, many short lines, an address with no place to break,
        // unusually narrow and wide letters, long trailing spaces, Arabic running from the right
        // and Japanese with no spaces, each at one, two and three lines.
        const QString sentence = QStringLiteral("garden budget trip meeting call review plan draft ");
        const QString address = QStringLiteral("https://example.com/") + QStringLiteral("path").repeated(80);
        const QString narrow = QStringLiteral("il1 ").repeated(300);
        const QString wide = QStringLiteral("WWWW MMMM ").repeated(60);
        const QString arabic =
            QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645 ").repeated(60);
        const QString cjk = QStringLiteral("\u65e5\u672c\u8a9e\u306e\u6587\u7ae0").repeated(80);
        for (const int lines : {1, 2, 3}) {
            QTest::addRow("short, %d", lines) << QStringLiteral("Milk and eggs") << lines;
            QTest::addRow("words, %d", lines) << sentence.repeated(12) << lines;
            QTest::addRow("lines, %d", lines) << QString(sentence + QLatin1Char('\n')).repeated(8) << lines;
            QTest::addRow("one long address, %d", lines) << QStringLiteral("see ") + address << lines;
            QTest::addRow("narrow letters, %d", lines) << narrow << lines;
            QTest::addRow("wide letters, %d", lines) << wide << lines;
            QTest::addRow("spaces at the end, %d", lines)
                << sentence + QString(400, QLatin1Char(' ')) << lines;
            QTest::addRow("Arabic, %d", lines) << arabic << lines;
            QTest::addRow("Japanese, %d", lines) << cjk << lines;
        }
    }
    void linesAreThoseOfTheWholeText() {
        QFETCH(QString, text);
        QFETCH(int, maximumLines);
        ElidedTextLabel label(maximumLines);
        label.setText(text);
        // Widths run from 1 pixel, where a line holds a character or less, to 1100; resize sets
        // the width the label's lines are compared at.
        for (const int width : {1, 37, 120, 333, 480, 1100}) {
            label.resize(width, 200);
            const QStringList expected = wholeTextLines(text, label.font(), width, maximumLines);
            // Asking twice at one width must give the same height, whether it is worked out again
            // or taken from the cache.
            QCOMPARE(label.heightForWidth(width), label.heightForWidth(width)); // cached answer
            QCOMPARE(label.visibleLines(), expected);
            const int lineHeight = QFontMetrics(label.font()).height();
            // The height holds whole lines: divided by the font's line height it gives the number
            // of expected lines.
            QCOMPARE(label.heightForWidth(width) / lineHeight, int(expected.size()));
        }
    }

    void fullFormLinksWebAddressesOnly() {
        const QString text =
            QStringLiteral("Read http://www.example.com/a and www.b.org.\n<a href=\"https://evil\">x</a>\n"
                           "![image](https://example.com/p.png)");
        NoteViewerView viewer(text, 13, Qt::white, false);
        LinkedTextView* full = viewer.fullTextView();
        QVERIFY(full);
        // The picture line is dropped and the anchor markup stays as typed text.
        QCOMPARE(full->toPlainText(), QStringLiteral("Read http://www.example.com/a and www.b.org.\n"
                                                     "<a href=\"https://evil\">x</a>"));
        QStringList anchors;
        QStringList linkedTexts;
        // QTextDocument keeps links as anchor character formats, so each block's fragments are
        // walked to collect every link's target and the text it covers.
        for (QTextBlock block = full->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor()) {
                    anchors.append(it.fragment().charFormat().anchorHref());
                    linkedTexts.append(it.fragment().text());
                }
            }
        }
        // The markup's address is linked as the text it is; its "x" stays plain.
        QCOMPARE(anchors,
                 (QStringList{QStringLiteral("http://www.example.com/a"),
                              QStringLiteral("https://www.b.org."), QStringLiteral("https://evil")}));
        QCOMPARE(linkedTexts, (QStringList{QStringLiteral("http://www.example.com/a"),
                                           QStringLiteral("www.b.org."), QStringLiteral("https://evil")}));
        // The full text is shown in a demibold font.
        QCOMPARE(full->document()->defaultFont().weight(), QFont::DemiBold);
        QVERIFY(!full->openLinks());
    }

    // A row's text runs from its own side, as in the editor: Arabic and Hebrew from the right.
    void eachTextRunsFromItsOwnSide_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromTheRight");
        QTest::newRow("English") << QStringLiteral("Hello there") << false;
        QTest::newRow("Arabic") << QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645")
                                << true;
        QTest::newRow("Hebrew") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd")
                                << true;
        QTest::newRow("Arabic with a Latin word")
            << QStringLiteral("\u0645\u0631\u062d\u0628\u0627 Qt \u0628\u0643\u0645") << true;
        // Digits have no strong direction, so the first Latin letter decides and the text runs
        // from the left.
        QTest::newRow("a number, then English") << QStringLiteral("42 apples") << false;
    }
    void eachTextRunsFromItsOwnSide() {
        QFETCH(QString, text);
        QFETCH(bool, fromTheRight);
        ElidedTextLabel label(2);
        // Black text on a white image lets any pixel with a gray below 128 count as drawn.
        label.setColor(Qt::black);
        label.setText(text);
        label.resize(400, 60);
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image);
        // left starts past the last column and right before the first, so the first dark pixel
        // found sets both.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(right >= 0, "nothing drawn");
        QCOMPARE(label.isRightToLeft(), fromTheRight);
        // With the label 400 pixels wide, text from the right must end past column 388 and start
        // past 200; text from the left mirrors that, starting before 12 and ending before 200.
        if (fromTheRight) {
            QVERIFY2(right > image.width() - 12 && left > image.width() / 2,
                     qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        } else {
            QVERIFY2(left < 12 && right < image.width() / 2,
                     qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        }
    }
};

QTEST_MAIN(NoteViewerViewTest)
#include "tst_NoteViewerView.moc"
