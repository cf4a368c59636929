/*
 * Checks MarkdownPictureCodec, which renders note text into a QTextDocument where
 * ![text](location) links written on one line become picture characters. It also extracts the same
 * text back out of such a document. Tests cover the round trip over many inputs, HTML never being
 * read as markup, pictures being scaled down to fit but never up, and only local files ever being
 * opened. They also check how links typed or inserted into a shown document are converted in
 * place, with line breaks around them. init writes two pictures into the test environment before
 * each test: an 800×300 one, and a 200×100 one in a folder whose name has a space.
 */
#include "TestEnvironment.h"

#include "Views/Editor/MarkdownPictureCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Adds each fragment's length, not 1, so a fragment holding more than one picture character counts
// every one of them.
int pictureCount(const QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (MarkdownPictureCodec::isPicture(it.fragment().charFormat()))
                count += it.fragment().length();
        }
    }
    return count;
}

// Gives the format of the first picture in document order, or a default image format when the
// document has none.
QTextImageFormat firstPicture(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (MarkdownPictureCodec::isPicture(it.fragment().charFormat()))
                return it.fragment().charFormat().toImageFormat();
        }
    }
    return {};
}

} // namespace

class MarkdownPictureCodecTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_picture = m_env->path(QStringLiteral("pictures/wide.png"));
        // The space in this folder name makes the file-URL rows carry an escaped character.
        QDir().mkpath(m_env->path(QStringLiteral("pictures/with space")));
        // At 800 wide this picture must be scaled down, while the 200×100 one fits as it is.
        QImage wide(800, 300, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(m_picture));
        QImage small(200, 100, QImage::Format_RGB32);
        small.fill(Qt::blue);
        m_small = m_env->path(QStringLiteral("pictures/with space/small.png"));
        QVERIFY(small.save(m_small));
    }
    void cleanup() { m_env.reset(); }

    void renderingThenExtractingGivesTheSameText_data() {
        QTest::addColumn<QString>("text");
        // pictures is the number of picture characters the render must produce.
        QTest::addColumn<int>("pictures");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line") << QStringLiteral("a thought") << 0;
        QTest::newRow("blank lines kept") << QStringLiteral("first\n\n\nsecond\n") << 0;
        QTest::newRow("surrounding white space kept") << QStringLiteral("\n  padded  \n\n") << 0;
        // PICTURE, SMALL and SMALLURL are replaced by the real paths before rendering.
        QTest::newRow("picture between lines") << QStringLiteral("first\n![cat](PICTURE)\nlast") << 1;
        QTest::newRow("picture alone") << QStringLiteral("![image](PICTURE)") << 1;
        QTest::newRow("picture inside a line") << QStringLiteral("see ![a](PICTURE) here") << 1;
        QTest::newRow("empty alternative text") << QStringLiteral("![](PICTURE)") << 1;
        QTest::newRow("two pictures side by side") << QStringLiteral("![a](PICTURE)![b](SMALL)") << 2;
        QTest::newRow("same picture twice") << QStringLiteral("![a](PICTURE)\n![a](PICTURE)\n") << 2;
        QTest::newRow("file url with escapes") << QStringLiteral("x\n![image](SMALLURL)\ny") << 1;
        // A location that cannot be loaded still becomes a picture, so its link survives the round
        // trip.
        QTest::newRow("missing picture") << QStringLiteral("![image](/nowhere/at/all.png)") << 1;
        QTest::newRow("web address") << QStringLiteral("![image](https://example.com/a.png)\nend") << 1;
        // An empty location, an unclosed parenthesis or a line break inside the link keeps the
        // characters as plain text.
        QTest::newRow("no location is no picture") << QStringLiteral("![a]() stays") << 0;
        QTest::newRow("unfinished link") << QStringLiteral("![a](/tmp/x.png") << 0;
        QTest::newRow("link over two lines is text") << QStringLiteral("![a\nb](/tmp/x.png)") << 0;
        QTest::newRow("html stays text") << QStringLiteral("<b>bold</b> &amp; <img src=\"x.png\">\n<p>") << 0;
        // Must come back unchanged, including the no-break space and the line separator, which
        // QTextDocument's plain-text export turns into a space and a line feed.
        QTest::newRow("unicode") << QStringLiteral("caf\u00e9 \U0001F600\u00a0nbsp\tTab \u2028 end") << 0;
        QTest::newRow("brackets that are no link") << QStringLiteral("[a](b) !a](b) ![a] (b)") << 0;
    }
    void renderingThenExtractingGivesTheSameText() {
        QFETCH(QString, text);
        QFETCH(int, pictures);
        // SMALLURL is replaced before SMALL, because replacing SMALL first would rewrite the start
        // of SMALLURL and leave "URL" behind.
        text.replace(QLatin1String("SMALLURL"), QUrl::fromLocalFile(m_small).toString(QUrl::FullyEncoded));
        text.replace(QLatin1String("PICTURE"), m_picture).replace(QLatin1String("SMALL"), m_small);
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        codec.render(document, text);
        QCOMPARE(pictureCount(document), pictures);
        QCOMPARE(MarkdownPictureCodec::extract(document), text);
        // The walk over every fragment gives the same text as the quick way for a document without
        // pictures.
        QCOMPARE(MarkdownPictureCodec::extract(document, 0, document.characterCount() - 1), text);
        // Showing the note again, as every show of the overlay does, changes nothing either.
        codec.render(document, MarkdownPictureCodec::extract(document));
        QCOMPARE(MarkdownPictureCodec::extract(document), text);
    }

    // Markup stays as its characters: one block, no picture from the img tag, and the last
    // character has neither a link nor a bold weight.
    void htmlLookingTextIsNeverInterpreted() {
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        const QString text =
            QStringLiteral("<h1>Title</h1><img src=\"%1\"><a href=\"x\">x</a>").arg(m_picture);
        codec.render(document, text);
        QCOMPARE(document.toPlainText(), text);
        QCOMPARE(document.blockCount(), 1);
        QCOMPARE(pictureCount(document), 0);
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        QVERIFY(!cursor.charFormat().isAnchor());
        QCOMPARE(cursor.charFormat().fontWeight(), QTextCharFormat().fontWeight());
    }

    void picturesAreFittedAndNeverEnlarged() {
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        codec.render(document, QStringLiteral("![image](%1)").arg(m_picture));
        // The 800×300 picture is halved to 400×150, keeping its ratio. The 200×100 picture,
        // rendered over it into the same document, keeps its own size, and locationOf gives back
        // its path from the format.
        QCOMPARE(QSizeF(firstPicture(document).width(), firstPicture(document).height()), QSizeF(400, 150));
        codec.render(document, QStringLiteral("![image](%1)").arg(m_small));
        QCOMPARE(QSizeF(firstPicture(document).width(), firstPicture(document).height()), QSizeF(200, 100));
        QCOMPARE(MarkdownPictureCodec::locationOf(firstPicture(document)), m_small);
    }

    void onlyLocalFilesAreRead_data() {
        // location is a pattern filled in below; loads says whether the picture must be read from
        // disk rather than shown as the loader's placeholder.
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("loads");
        QTest::newRow("path") << QStringLiteral("SMALL") << true;
        QTest::newRow("file url") << QStringLiteral("SMALLURL") << true;
        QTest::newRow("file url unescaped") << QStringLiteral("file://SMALL") << true;
        // Web schemes point at the local server started in the test, so any fetch would show up
        // there as a connection.
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:PORT/a.png") << false;
        QTest::newRow("https") << QStringLiteral("https://127.0.0.1:PORT/a.png") << false;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTP://127.0.0.1:PORT/a.png") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:PORT/a.png") << false;
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << false;
        QTest::newRow("qt resource") << QStringLiteral(":/qt-project.org/styles/commonstyle/images/up-16.png")
                                     << false;
        QTest::newRow("folder") << QStringLiteral("DIR") << false;
        QTest::newRow("not a picture") << QStringLiteral("TEXTFILE") << false;
        // Opening a FIFO for reading blocks until a writer appears, so a read attempt would
        // overrun the two-second limit checked after rendering.
        QTest::newRow("fifo named like a picture") << QStringLiteral("FIFO") << false;
    }
    void onlyLocalFilesAreRead() {
        QFETCH(QString, location);
        QFETCH(bool, loads);
        QTcpServer server;
        // The server listens on a free local port, which is filled in for PORT.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString textFile = m_env->path(QStringLiteral("pictures/notes.png"));
        QVERIFY(writeFile(textFile, "not a picture at all"));
        const QString fifo = m_env->path(QStringLiteral("pictures/pipe.png"));
        // mkfifo gives 0 on success; the pipe never gets a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        location.replace(QLatin1String("SMALLURL"), QUrl::fromLocalFile(m_small).toString(QUrl::FullyEncoded))
            .replace(QLatin1String("SMALL"), m_small)
            .replace(QLatin1String("PORT"), QString::number(server.serverPort()))
            .replace(QLatin1String("DIR"), m_env->path(QStringLiteral("pictures")))
            .replace(QLatin1String("TEXTFILE"), textFile)
            .replace(QLatin1String("FIFO"), fifo);

        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        QElapsedTimer elapsed;
        elapsed.start();
        const QString text = QStringLiteral("![image](%1)").arg(location);
        codec.render(document, text);
        QVERIFY(elapsed.elapsed() < 2000);
        // Even a refused location becomes exactly one picture character, sized to
        // PictureLoader::placeholderSize.
        QCOMPARE(pictureCount(document), 1);
        const QTextImageFormat format = firstPicture(document);
        // The loader's entry is looked up by the location as written in the link.
        QCOMPARE(loader.picture(location).placeholder, !loads);
        if (!loads)
            QCOMPARE(QSizeF(format.width(), format.height()), QSizeF(PictureLoader::placeholderSize));
        // Showing and laying out the picture makes no request either.
        document.setTextWidth(600);
        document.documentLayout()->documentSize();
        QVERIFY(document.resource(QTextDocument::ImageResource, QUrl(format.name())).isValid());
        // A request, had one been made, would reach the server while the event loop runs.
        QSignalSpy connections(&server, &QTcpServer::newConnection);
        // wait runs the event loop for 100 ms: no newConnection may arrive in that time, and none
        // may be pending afterwards.
        QVERIFY(!connections.wait(100));
        QVERIFY(!server.hasPendingConnections());
        // Placeholder or not, the link text comes back exactly as it was given.
        QCOMPARE(MarkdownPictureCodec::extract(document), text);
    }

    void typedLinkIsConvertedInPlaceAndKeepsShownPictures() {
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        const QString shown = QStringLiteral("intro\n![old](%1)\nmiddle words").arg(m_picture);
        codec.render(document, shown);
        QCOMPARE(pictureCount(document), 1);

        // The user types a link after "middle"; the caret sits right after the typed ")".
        const QString link = QStringLiteral("![new](%1)").arg(m_small);
        QTextCursor caret(&document);
        // find selects "middle"; the selection's end is the offset just after that word on the
        // third line.
        caret.setPosition(document.find(QStringLiteral("middle")).selectionEnd());
        caret.insertText(link);
        const int typedEnd = caret.position();
        // convertLinks gets the typed range, from the link's start to the caret, and returns how
        // many links it turned into pictures.
        QCOMPARE(codec.convertLinks(document, typedEnd - int(link.size()), typedEnd), 1);

        QCOMPARE(pictureCount(document), 2);
        // The new picture gets a line of its own, with a break added before it and after it, so "
        // words" starts the next line; the old picture is left as it was.
        const QString expected = QStringLiteral("intro\n![old](%1)\nmiddle\n%2\n words").arg(m_picture, link);
        QCOMPARE(MarkdownPictureCodec::extract(document), expected);
        // Typing goes on at the start of the line after the new picture.
        QCOMPARE(caret.block().text(), QStringLiteral(" words"));
        QCOMPARE(caret.positionInBlock(), 0);
        // Converting again finds nothing new.
        QCOMPARE(codec.convertLinks(document, 0, document.characterCount() - 1), 0);
        QCOMPARE(MarkdownPictureCodec::extract(document), expected);
    }

    // In "a\n\nb", position 2 is the start of the empty middle line. The link fills that line, so
    // no break is added, and the caret lands at 3, just after the single picture character.
    void typedLinkOnItsOwnLineAddsNoLineBreaks() {
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        codec.render(document, QStringLiteral("a\n\nb"));
        const QString link = QStringLiteral("![image](%1)").arg(m_small);
        QTextCursor caret(&document);
        caret.setPosition(2);
        caret.insertText(link);
        QCOMPARE(codec.convertLinks(document, 2, caret.position()), 1);
        QCOMPARE(MarkdownPictureCodec::extract(document), QStringLiteral("a\n%1\nb").arg(link));
        QCOMPARE(caret.position(), 3);
    }

    void insertedLinkGetsALineOfItsOwn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        // expected is the extracted text with LINK standing for the link; lineAfter is the text of
        // the line the returned caret starts.
        QTest::addColumn<QString>("lineAfter");
        QTest::newRow("empty") << QString() << 0 << QStringLiteral("LINK\n") << QString();
        QTest::newRow("end of a line")
            << QStringLiteral("abc") << 3 << QStringLiteral("abc\nLINK\n") << QString();
        QTest::newRow("middle of a line")
            << QStringLiteral("abcdef") << 3 << QStringLiteral("abc\nLINK\ndef") << QStringLiteral("def");
        QTest::newRow("start of a line")
            << QStringLiteral("x\ny") << 2 << QStringLiteral("x\nLINK\ny") << QStringLiteral("y");
        // A position past the end, 99 in a one-character text, puts the link after the text.
        QTest::newRow("beyond the end")
            << QStringLiteral("x") << 99 << QStringLiteral("x\nLINK\n") << QString();
    }
    void insertedLinkGetsALineOfItsOwn() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(QString, lineAfter);
        const QString link = QStringLiteral("![image](%1)").arg(m_small);
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        codec.render(document, text);
        // insertLink returns a caret at the start of the line after the picture; the line before
        // that caret must begin with the picture.
        const int caret = codec.insertLink(document, position, link);
        QCOMPARE(MarkdownPictureCodec::extract(document), expected.replace(QLatin1String("LINK"), link));
        QCOMPARE(pictureCount(document), 1);
        QTextCursor cursor(&document);
        cursor.setPosition(caret);
        QVERIFY(cursor.atBlockStart());
        QCOMPARE(cursor.block().text(), lineAfter);
        QVERIFY(MarkdownPictureCodec::isPicture(cursor.block().previous().begin().fragment().charFormat()));
    }

    void partialExtractionGivesTheLinksOfSelectedPictures() {
        PictureLoader loader;
        MarkdownPictureCodec codec(loader);
        QTextDocument document;
        const QString text = QStringLiteral("ab\n![x](%1)\ncd").arg(m_small);
        codec.render(document, text);
        // The picture counts as one character: in "ab\n", picture, "\ncd", 'b' is at 1, the breaks
        // at 2 and 4, and the picture at 3. So 1 to 5, end exclusive, gives 'b', a break, the link
        // and a break.
        QCOMPARE(MarkdownPictureCodec::extract(document, 1, 5), QStringLiteral("b\n![x](%1)\n").arg(m_small));
        QCOMPARE(MarkdownPictureCodec::extract(document, 0, 2), QStringLiteral("ab"));
        QCOMPARE(MarkdownPictureCodec::extract(document, 6, 7), QStringLiteral("d"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_picture;
    QString m_small;
};

QTEST_MAIN(MarkdownPictureCodecTest)
#include "tst_MarkdownPictureCodec.moc"
