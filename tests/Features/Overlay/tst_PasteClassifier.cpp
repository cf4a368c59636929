/*
 * Checks whether PasteClassifier::holdsPicture tells a paste that carries a picture from one that
 * does not. Its inputs are either a QMimeData built in the test or a PasteboardSnapshot of what
 * another program's copy handed over. The data functions pair each input with the expected answer,
 * and the test functions feed every row through holdsPicture and compare. The rows cover image
 * MIME types, file lists naming a picture, image-like types that count only beside text, and
 * empty, null or unanswered input.
 */
#include "Features/Overlay/PasteClassifier.h"
#include "Platform/Pasteboard.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

using MimeEntries = QList<std::pair<QString, QByteArray>>;
// Registering both types lets QTest::addColumn and QFETCH carry them as row data.
Q_DECLARE_METATYPE(MimeEntries)
Q_DECLARE_METATYPE(PasteboardSnapshot)

class PasteClassifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data();
    void classifies();
    void imageObjectIsAPicture();
    void nothingIsNoPicture();
    void readsOfAnotherProgram_data();
    void readsOfAnotherProgram();
};

// Per these rows, a uri list is a picture when any of its entries ends in a picture suffix, and a
// suffix-like word inside a folder name does not count.
void PasteClassifierTest::classifies_data() {
    QTest::addColumn<MimeEntries>("entries");
    QTest::addColumn<bool>("picture");

    const auto text = std::make_pair(QStringLiteral("text/plain"), QByteArray("hello"));
    // Builds a text/uri-list entry whose locations are separated by CRLF, as the rows below give
    // them.
    const auto uris = [](const char* list) {
        return std::make_pair(QStringLiteral("text/uri-list"), QByteArray(list));
    };
    QTest::newRow("plain text") << MimeEntries{text} << false;
    QTest::newRow("html text") << MimeEntries{text, {QStringLiteral("text/html"), "<b>hi</b>"}} << false;
    QTest::newRow("PNG data") << MimeEntries{{QStringLiteral("image/png"), "\x89PNG"}} << true;
    QTest::newRow("TIFF data") << MimeEntries{{QStringLiteral("image/tiff"), "II*"}} << true;
    QTest::newRow("JPEG data") << MimeEntries{{QStringLiteral("image/jpeg"), "\xff\xd8"}} << true;
    QTest::newRow("other image type") << MimeEntries{{QStringLiteral("image/bmp"), "BM"}} << true;
    // The suffix is matched whatever its case: Shot.PNG counts like shot.png.
    QTest::newRow("copied PNG file, capitals") << MimeEntries{uris("file:///home/u/Shot.PNG\r\n")} << true;
    QTest::newRow("copied webp file") << MimeEntries{uris("file:///tmp/a.webp\r\n")} << true;
    QTest::newRow("heic over http") << MimeEntries{uris("https://example.com/p.heic\r\n")} << true;
    QTest::newRow("second file is a picture")
        << MimeEntries{uris("file:///tmp/a.txt\r\nfile:///tmp/b.jpeg\r\n")} << true;
    QTest::newRow("copied text file") << MimeEntries{uris("file:///tmp/notes.txt\r\n")} << false;
    QTest::newRow("png only in a folder name") << MimeEntries{uris("file:///tmp/png/readme\r\n")} << false;
    // The image-like type decides only beside text; alone it gives no picture, as the next row
    // shows.
    QTest::newRow("text with image-like type")
        << MimeEntries{text, {QStringLiteral("application/x-kde-tiffinfo"), "x"}} << true;
    QTest::newRow("image-like type without text")
        << MimeEntries{{QStringLiteral("application/x-kde-tiffinfo"), "x"}} << false;
}

void PasteClassifierTest::classifies() {
    QFETCH(MimeEntries, entries);
    QFETCH(bool, picture);
    QMimeData data;
    // Each entry becomes its own format on a fresh QMimeData, so a row's formats are exactly those
    // listed.
    for (const auto& [format, bytes] : entries)
        data.setData(format, bytes);
    QCOMPARE(PasteClassifier::holdsPicture(&data), picture);
}

void PasteClassifierTest::imageObjectIsAPicture() {
    QMimeData data;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Only the image object is set, with no raw image bytes added by the test.
    data.setImageData(image);
    QVERIFY(PasteClassifier::holdsPicture(&data));
}

void PasteClassifierTest::nothingIsNoPicture() {
    QMimeData empty;
    QVERIFY(!PasteClassifier::holdsPicture(&empty));
    // A null pointer must give false, just like data with no formats.
    QVERIFY(!PasteClassifier::holdsPicture(nullptr));
}

// What the pasteboard's reader brings back from another program's copy: the formats it offered, and
// the text, picture and locations it handed over.
void PasteClassifierTest::readsOfAnotherProgram_data() {
    QTest::addColumn<PasteboardSnapshot>("contents");
    QTest::addColumn<bool>("picture");

    // Marks the snapshot as answered and sets the offered formats; text, size, image and URLs stay
    // at their defaults unless a row sets them.
    const auto read = [](QStringList formats) {
        PasteboardSnapshot contents;
        contents.answered = true;
        contents.formats = std::move(formats);
        return contents;
    };
    PasteboardSnapshot text = read({QStringLiteral("text/plain")});
    text.text = QStringLiteral("hello");
    QTest::newRow("text") << text << false;
    PasteboardSnapshot huge = read({QStringLiteral("text/plain;charset=utf-8")});
    // No text is kept, only its size, so the answer must come from the formats alone.
    huge.textSize = 50'000'000; // read to its end, not kept
    QTest::newRow("a text too large to keep") << huge << false;
    PasteboardSnapshot hugeBesideTiff = huge;
    hugeBesideTiff.formats.append(QStringLiteral("application/x-kde-tiffinfo"));
    QTest::newRow("a text too large to keep, beside an image-like type") << hugeBesideTiff << true;
    QTest::newRow("PNG offered") << read({QStringLiteral("image/png")}) << true;
    PasteboardSnapshot decoded = read({QStringLiteral("application/x-picture")});
    decoded.image = QImage(4, 4, QImage::Format_RGB32);
    QTest::newRow("a picture handed over") << decoded << true;
    PasteboardSnapshot file = read({QStringLiteral("text/uri-list")});
    file.urls = {QUrl(QStringLiteral("file:///home/u/Shot.PNG"))};
    QTest::newRow("a picture file") << file << true;
    // Left unanswered, so even a large text size must not count as a picture.
    PasteboardSnapshot unanswered;
    unanswered.textSize = 50'000'000;
    QTest::newRow("the owner did not answer") << unanswered << false;
    QTest::newRow("nothing offered") << read({}) << false;
}

void PasteClassifierTest::readsOfAnotherProgram() {
    QFETCH(PasteboardSnapshot, contents);
    QFETCH(bool, picture);
    QCOMPARE(PasteClassifier::holdsPicture(contents), picture);
}

QTEST_MAIN(PasteClassifierTest)
#include "tst_PasteClassifier.moc"
