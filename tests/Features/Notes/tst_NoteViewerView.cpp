#include "Features/Notes/ElidedTextLabel.h"
#include "Features/Notes/LinkedTextView.h"
#include "Features/Notes/NoteViewerView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

class NoteViewerViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compactFormShowsTitleAndPreviewAsTyped() {
        NoteViewerView viewer(QStringLiteral("<b>Title</b> &amp;\n![image](/p.png)\n<i>body</i>"), 13,
                              Qt::white, true);
        viewer.resize(400, 80);
        QVERIFY(viewer.titleLabel());
        QCOMPARE(viewer.titleLabel()->text(), QStringLiteral("<b>Title</b> &amp;"));
        QCOMPARE(viewer.previewLabel()->text(), QStringLiteral("<i>body</i>"));
        QCOMPARE(viewer.titleLabel()->font().pixelSize(), 15);
        QCOMPARE(viewer.fullTextView(), nullptr);
    }

    void blankTextShowsNothing() {
        NoteViewerView viewer(QStringLiteral(" \n\n "), 13, Qt::white, true);
        QCOMPARE(viewer.titleLabel(), nullptr);
        QCOMPARE(viewer.previewLabel(), nullptr);
        viewer.setCompact(false);
        QVERIFY(viewer.fullTextView());
        QCOMPARE(viewer.fullTextView()->toPlainText(), QString());
    }

    void longTextsAreCut() {
        const QString words = QStringLiteral("many words in a row ").repeated(40);
        NoteViewerView viewer(words + QStringLiteral("\n") + words, 13, Qt::white, true);
        viewer.resize(300, 120);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QStringList title = viewer.titleLabel()->visibleLines();
        QCOMPARE(title.size(), 1);
        QVERIFY(title.first().endsWith(QChar(0x2026)));
        const QStringList preview = viewer.previewLabel()->visibleLines();
        QCOMPARE(preview.size(), 2);
        QVERIFY(preview.last().endsWith(QChar(0x2026)));
    }

    void fullFormLinksWebAddressesOnly() {
        const QString text =
            QStringLiteral("Read http://www.example.com/a and www.b.org.\n<a href=\"https://evil\">x</a>\n"
                           "![image](https://example.com/p.png)");
        NoteViewerView viewer(text, 13, Qt::white, false);
        LinkedTextView* full = viewer.fullTextView();
        QVERIFY(full);
        QCOMPARE(full->toPlainText(), QStringLiteral("Read http://www.example.com/a and www.b.org.\n"
                                                     "<a href=\"https://evil\">x</a>"));
        QStringList anchors;
        QStringList linkedTexts;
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
        QCOMPARE(full->document()->defaultFont().weight(), QFont::DemiBold);
        QVERIFY(!full->openLinks());
    }
};

QTEST_MAIN(NoteViewerViewTest)
#include "tst_NoteViewerView.moc"
