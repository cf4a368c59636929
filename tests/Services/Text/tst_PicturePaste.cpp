/*
 * Tests how clipboard and drop contents become picture sources, and how those sources decode. Data
 * rows list MIME formats with their bytes. mimeFrom builds a QMimeData from them,
 * Pasteboard::snapshotOf turns that into the snapshot a clipboard read gives, and PicturePaste's
 * choice is compared with the expected PictureSource list. init() creates a fresh TestEnvironment
 * and saves two small PNGs in its home folder, and cleanup() drops it. The data functions run
 * before init(), so their rows write "$HOME" and the test resolves it. The later tests pass
 * sources to decodePicture and check its failure kinds, size limits and recorded resolution.
 */
#include "Services/Text/PicturePaste.h"
#include "Services/Text/TesseractRecognizer.h"

#include "TestEnvironment.h"

#include "Platform/Pasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using MimeEntries = QList<std::pair<QString, QByteArray>>;
Q_DECLARE_METATYPE(MimeEntries)
Q_DECLARE_METATYPE(PictureSource)
Q_DECLARE_METATYPE(std::optional<PictureSource>)

namespace {

// What a read of the clipboard brings back when it holds data.
PasteboardSnapshot clipboardRead(const QMimeData* data) {
    using Content = Pasteboard::Content;
    // Asks for images, URLs and text together, so hasSupportedPayload can apply its rule for each
    // kind.
    return Pasteboard::snapshotOf(data, 1, Content::Image | Content::Urls | Content::Text);
}

// Encodes the picture in memory through a QBuffer, under a Qt format name such as "PNG" or "JPEG",
// as a pasteboard or a file would hold it.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The decoding tests compare sizes against this 8 by 6 picture of one colour.
QImage smallPicture() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The data functions run before init() gives the test its HOME: rows write "$HOME" for it.
QString resolved(QString text) {
    return text.replace(QLatin1String("$HOME"), QDir::homePath());
}

// Text formats are decoded as UTF-8 so that their "$HOME" can be resolved, and text/uri-list is
// one of them, so file URLs built from "$HOME" resolve too. Picture bytes are stored untouched. A
// later pair with the same format replaces the earlier one, as QMimeData::setData does.
std::unique_ptr<QMimeData> mimeFrom(const MimeEntries& entries) {
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : entries)
        data->setData(format, format.startsWith(QLatin1String("text/"))
                                  ? resolved(QString::fromUtf8(bytes)).toUtf8()
                                  : bytes);
    return data;
}

} // namespace

// Each data-driven slot fetches the columns that its _data function adds, and runs once for each
// row.
class PicturePasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pathFromLine_data();
    void pathFromLine();
    void pathLines_data();
    void pathLines();
    void pathLinesAreCapped();

    void pastePrefersThePictureThenFileUrlsThenTextPaths_data();
    void pastePrefersThePictureThenFileUrlsThenTextPaths();
    void pasteTakesTheTildeAndEncodedLinesOfItsText();
    void supportedPayload_data();
    void supportedPayload();

    void dropTakesOnePicture_data();
    void dropTakesOnePicture();

    void decodesEachKindOfSource();
    void fifoIsRefusedWithoutWaiting();
    void picturesPastTheLimitsAreRefused_data();
    void picturesPastTheLimitsAreRefused();
    void pictureTooLargeToReadIsHandedOnAsSuch();
    void recordedResolution_data();
    void recordedResolution();

private:
    // Created afresh by init() for each test, so files and pipes made by one test do not reach the
    // next.
    std::unique_ptr<TestEnvironment> m_environment;
    // The file that "$HOME/shot.png" rows expect to exist.
    QString m_pngPath;
    // A name with a space, so that a %20 spelling and a plain spelling must reach the same file.
    QString m_spacedPath;
};

// A failed save stops the test here, instead of letting rows about existing files fail for an
// unrelated reason.
void PicturePasteTest::init() {
    m_environment = std::make_unique<TestEnvironment>();
    m_pngPath = m_environment->path(QStringLiteral("shot.png"));
    QVERIFY(smallPicture().save(m_pngPath));
    m_spacedPath = m_environment->path(QStringLiteral("a b.png"));
    QVERIFY(smallPicture().save(m_spacedPath));
}

void PicturePasteTest::cleanup() {
    m_environment.reset();
}

// Every row is checked against home /home/u and working folder /work/dir, so no real folders are
// needed. A tilde joins the home, a relative line joins the working folder, and a file URL is
// percent-decoded only where its escapes form valid UTF-8.
void PicturePasteTest::pathFromLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path");

    QTest::newRow("absolute") << "/tmp/a.png"
                              << "/tmp/a.png";
    QTest::newRow("tilde") << "~/Pictures/a.png"
                           << "/home/u/Pictures/a.png";
    QTest::newRow("tilde alone") << "~"
                                 << "/home/u";
    QTest::newRow("file URL, capitals, encoded space") << "FILE:///tmp/a%20b.png"
                                                       << "/tmp/a b.png";
    QTest::newRow("file URL, encoded UTF-8") << "file:///tmp/caf%C3%A9.png"
                                             << "/tmp/caf\u00e9.png";
    // %FF alone is no UTF-8 sequence, so it is kept as written rather than turning into a
    // replacement character.
    QTest::newRow("invalid escape kept as written") << "file:///tmp/%FF.png"
                                                    << "/tmp/%FF.png";
    // A % without two hex digits after it is no escape, so it stays as written.
    QTest::newRow("malformed escape kept as written") << "file:///tmp/100%.png"
                                                      << "/tmp/100%.png";
    QTest::newRow("relative") << "shots/a.png"
                              << "/work/dir/shots/a.png";
    QTest::newRow("surrounding blanks") << " \t/tmp/a.png  "
                                        << "/tmp/a.png";
    // Blanks alone, or a file URL with no path, give a null string rather than the home or working
    // folder.
    QTest::newRow("blank") << "   " << QString();
    QTest::newRow("empty file URL") << "file://" << QString();
}

void PicturePasteTest::pathFromLine() {
    QFETCH(QString, line);
    QFETCH(QString, path);
    QCOMPARE(PicturePaste::pathFromLine(line, QStringLiteral("/home/u"), QStringLiteral("/work/dir")), path);
}

// Every Unicode line break splits, CRLF counts once, and empty lines are dropped, so no row yields
// an empty path.
void PicturePasteTest::pathLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one") << "/a.png" << QStringList{"/a.png"};
    QTest::newRow("CRLF is one break") << "/a.png\r\n/b.png\r\n" << QStringList{"/a.png", "/b.png"};
    QTest::newRow("lone CR") << "/a.png\r/b.png" << QStringList{"/a.png", "/b.png"};
    QTest::newRow("line separator U+2028") << "/a.png\u2028/b.png" << QStringList{"/a.png", "/b.png"};
    QTest::newRow("paragraph separator, next line, form feed, vertical tab")
        << "/a\u2029/b\u0085/c\f/d\v/e" << QStringList{"/a", "/b", "/c", "/d", "/e"};
    QTest::newRow("empty lines left out") << "\n\n/a.png\n\n\n/b.png\n" << QStringList{"/a.png", "/b.png"};
    QTest::newRow("nothing") << "" << QStringList{};
}

void PicturePasteTest::pathLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(PicturePaste::pathLines(text), lines);
}

// 100000 lines are far past the cap. The result is cut to maxPathLines and keeps the first lines,
// so p0 leads.
void PicturePasteTest::pathLinesAreCapped() {
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("/tmp/p%1.png\n").arg(i);
    const QStringList lines = PicturePaste::pathLines(text);
    QCOMPARE(lines.size(), PicturePaste::maxPathLines);
    QCOMPARE(lines.first(), QStringLiteral("/tmp/p0.png"));
}

// The rows follow the order the slot name gives: picture data first, then every file URL in its
// order, then text lines that name existing files. Unlike text lines, file URLs are kept even when
// no file exists, as /nowhere/x.png shows.
void PicturePasteTest::pastePrefersThePictureThenFileUrlsThenTextPaths_data() {
    QTest::addColumn<MimeEntries>("entries");
    QTest::addColumn<QList<PictureSource>>("expected");

    const QByteArray png = encoded(smallPicture(), "PNG");
    // Builds a text/uri-list body, one encoded file URL per line, each ended by CRLF.
    const auto uris = [](const QStringList& paths) {
        QByteArray list;
        for (const QString& path : paths)
            list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        return std::make_pair(QStringLiteral("text/uri-list"), list);
    };
    const auto text = [](const QString& body) {
        return std::make_pair(QStringLiteral("text/plain"), body.toUtf8());
    };
    // Left for mimeFrom and the test to resolve, because the real home is not known until init().
    const QString home = QStringLiteral("$HOME");

    // The expected source carries the same decoded image that the pasteboard's PNG yields.
    const QImage picture = QImage::fromData(png);
    QTest::newRow("picture") << MimeEntries{{"image/png", png}}
                             << QList<PictureSource>{PictureSource::fromImage(picture, "pasteboard")};
    QTest::newRow("picture before its file")
        << MimeEntries{uris({home + "/shot.png"}), {"image/png", png}}
        << QList<PictureSource>{PictureSource::fromImage(picture, "pasteboard")};
    QTest::newRow("every file URL, in order")
        << MimeEntries{uris({home + "/shot.png", "/nowhere/x.png"})}
        << QList<PictureSource>{PictureSource::fromFile(home + "/shot.png"),
                                PictureSource::fromFile("/nowhere/x.png")};
    // Only file URLs count, so an https address gives nothing.
    QTest::newRow("web address is never fetched")
        << MimeEntries{{"text/uri-list", "https://example.com/p.png\r\n"}} << QList<PictureSource>{};
    QTest::newRow("text lines naming files; missing ones skipped")
        << MimeEntries{text(home + "/shot.png\n/nowhere/x.png\n" + home + "/a b.png")}
        << QList<PictureSource>{PictureSource::fromFile(home + "/shot.png"),
                                PictureSource::fromFile(home + "/a b.png")};
    QTest::newRow("ordinary text") << MimeEntries{text("buy oat milk")} << QList<PictureSource>{};
    QTest::newRow("nothing") << MimeEntries{} << QList<PictureSource>{};
    // Handed on as it came, so that its reader can say why it could not be read.
    QTest::newRow("picture that does not decode")
        << MimeEntries{{"image/png", "\x89PNG damaged"}, text(home + "/shot.png")}
        << QList<PictureSource>{PictureSource::fromData("\x89PNG damaged", "pasteboard")};
}

// Expected paths are resolved here because _data could not know the home. A path without "$HOME"
// comes back unchanged, so every source can pass through the loop.
void PicturePasteTest::pastePrefersThePictureThenFileUrlsThenTextPaths() {
    QFETCH(MimeEntries, entries);
    QFETCH(QList<PictureSource>, expected);
    const auto data = mimeFrom(entries);
    for (PictureSource& picture : expected)
        picture.path = resolved(picture.path);
    using Content = Pasteboard::Content;
    const PasteboardSnapshot contents =
        Pasteboard::snapshotOf(data.get(), 1, Content::Image | Content::Urls | Content::Text);
    QCOMPARE(PicturePaste::picturesToPaste(contents), expected);
}

// Only text is asked for, so its lines alone decide. The tilde line and the %20 file URL both
// resolve, the empty line is dropped, and ~/missing.png is left out because no file exists there.
void PicturePasteTest::pasteTakesTheTildeAndEncodedLinesOfItsText() {
    QMimeData data;
    data.setText(QStringLiteral("~/shot.png\n\nfile://%1/a%20b.png\n~/missing.png").arg(QDir::homePath()));
    QCOMPARE(PicturePaste::picturesToPaste(Pasteboard::snapshotOf(&data, 1, Pasteboard::Content::Text)),
             (QList<PictureSource>{PictureSource::fromFile(QDir::homePath() + "/shot.png"),
                                   PictureSource::fromFile(QDir::homePath() + "/a b.png")}));
}

// Picture data counts without being decoded, and a file URL counts even for a missing file that is
// no picture. Text counts only when one of its lines names an existing file.
void PicturePasteTest::supportedPayload_data() {
    QTest::addColumn<MimeEntries>("entries");
    QTest::addColumn<bool>("supported");

    QTest::newRow("PNG data") << MimeEntries{{"image/png", "\x89PNG"}} << true;
    QTest::newRow("JPEG data") << MimeEntries{{"image/jpeg", "\xff\xd8"}} << true;
    QTest::newRow("file URL") << MimeEntries{{"text/uri-list", "file:///nowhere/a.txt\r\n"}} << true;
    QTest::newRow("web address") << MimeEntries{{"text/uri-list", "https://example.com/a.png\r\n"}} << false;
    QTest::newRow("text naming an existing file") << MimeEntries{{"text/plain", "$HOME/shot.png"}} << true;
    QTest::newRow("text naming nothing") << MimeEntries{{"text/plain", "/nowhere/a.png"}} << false;
    QTest::newRow("ordinary text") << MimeEntries{{"text/plain", "hello"}} << false;
    QTest::newRow("nothing") << MimeEntries{} << false;
}

void PicturePasteTest::supportedPayload() {
    QFETCH(MimeEntries, entries);
    QFETCH(bool, supported);
    // The QMimeData lives until the end of the full expression, which is long enough for the
    // snapshot to be taken.
    QCOMPARE(PicturePaste::hasSupportedPayload(clipboardRead(mimeFrom(entries).get())), supported);
}

// A drop takes a single source. Picture data comes first and is kept as its encoded bytes, tagged
// "drop-image". Otherwise the first file URL is taken. Plain text and web addresses refuse the
// drop and give no source.
void PicturePasteTest::dropTakesOnePicture_data() {
    QTest::addColumn<MimeEntries>("entries");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<std::optional<PictureSource>>("expected");

    const QByteArray png = encoded(smallPicture(), "PNG");
    QTest::newRow("picture data") << MimeEntries{{"image/png", png}} << true
                                  << std::optional(PictureSource::fromData(png, "drop-image"));
    QTest::newRow("picture data before files")
        << MimeEntries{{"text/uri-list", "file:///tmp/a.png\r\n"}, {"image/png", png}} << true
        << std::optional(PictureSource::fromData(png, "drop-image"));
    QTest::newRow("first of several files")
        << MimeEntries{{"text/uri-list", "file:///tmp/a%20b.png\r\nfile:///tmp/c.png\r\n"}} << true
        << std::optional(PictureSource::fromFile("/tmp/a b.png"));
    QTest::newRow("plain text is refused")
        << MimeEntries{{"text/plain", "/tmp/a.png"}} << false << std::optional<PictureSource>();
    QTest::newRow("web address is refused") << MimeEntries{{"text/uri-list", "https://example.com/a.png\r\n"}}
                                            << false << std::optional<PictureSource>();
}

void PicturePasteTest::dropTakesOnePicture() {
    QFETCH(MimeEntries, entries);
    QFETCH(bool, accepted);
    QFETCH(std::optional<PictureSource>, expected);
    const auto data = mimeFrom(entries);
    // The two calls must agree: in every refused row no source is given.
    QCOMPARE(PicturePaste::acceptsDrop(data.get()), accepted);
    QCOMPARE(PicturePaste::pictureToDrop(data.get()), expected);
}

// Bytes that are no picture report unreadablePicture. Every file problem reports unreadableFile:
// text content, a missing path or a folder.
void PicturePasteTest::decodesEachKindOfSource() {
    const QImage picture = smallPicture();
    QMimeData inProcess;
    // setImageData stores a QImage rather than encoded bytes, and pictureData must still find it.
    inProcess.setImageData(picture);
    const std::optional<PictureSource> fromObject = PicturePaste::pictureData(&inProcess, "pasteboard");
    QVERIFY(fromObject);
    QCOMPARE(decodePicture(*fromObject).image.size(), picture.size());

    QCOMPARE(decodePicture(PictureSource::fromData(encoded(picture, "PNG"), "pasteboard")).image.size(),
             picture.size());
    QCOMPARE(decodePicture(PictureSource::fromData("not a picture", "pasteboard")).failure,
             DecodedPicture::Failure::unreadablePicture);
    QCOMPARE(decodePicture(PictureSource::fromFile(m_spacedPath)).image.size(), picture.size());

    const QString textFile = m_environment->path("notes.txt");
    QVERIFY(writeFile(textFile, "just words"));
    QCOMPARE(decodePicture(PictureSource::fromFile(textFile)).failure,
             DecodedPicture::Failure::unreadableFile);
    QCOMPARE(decodePicture(PictureSource::fromFile("/nowhere/x.png")).failure,
             DecodedPicture::Failure::unreadableFile);
    QCOMPARE(decodePicture(PictureSource::fromFile(m_environment->home())).failure,
             DecodedPicture::Failure::unreadableFile);
}

// A FIFO exists, so the text rule offers it for paste. Decoding must then refuse it, and quickly.
void PicturePasteTest::fifoIsRefusedWithoutWaiting() {
    const QString fifo = m_environment->path("pipe.png");
    // 0600 lets only the owner read and write. mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QMimeData data;
    data.setText(fifo);
    QVERIFY(PicturePaste::hasSupportedPayload(clipboardRead(&data)));
    const QList<PictureSource> pictures =
        PicturePaste::picturesToPaste(Pasteboard::snapshotOf(&data, 1, Pasteboard::Content::Text));
    QCOMPARE(pictures, QList<PictureSource>{PictureSource::fromFile(fifo)});

    // Nobody ever writes to the pipe: a blocking open or read would never return.
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(decodePicture(pictures.first()).failure, DecodedPicture::Failure::unreadableFile);
    // One second is far more than a refusal without waiting should need, and the limit turns a
    // hang into a failed test.
    QVERIFY(elapsed.elapsed() < 1000);
}

// Each pair of rows sits on either side of a limit. 7071 × 7071 is 49,999,041 pixels and is kept,
// while 7071 × 7072 is 50,006,112 pixels and is refused, so the pixel cap lies between them. A
// side of 32767 pixels is kept and 32768 is refused. The 16-bit row is 27,040,000 pixels, about
// 216 MB at eight bytes each.
void PicturePasteTest::picturesPastTheLimitsAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("refused");
    // One bit a pixel: a small file (and a small picture in memory) of many pixels, as a
    // decompression bomb is.
    QTest::newRow("encoded, the most pixels") << "encoded" << QSize(7071, 7071) << false;
    QTest::newRow("encoded, one row more") << "encoded" << QSize(7071, 7072) << true;
    QTest::newRow("encoded, the longest side") << "encoded" << QSize(32767, 1) << false;
    QTest::newRow("encoded, a side too long") << "encoded" << QSize(32768, 1) << true;
    QTest::newRow("in memory, the most pixels") << "image" << QSize(7071, 7071) << false;
    QTest::newRow("in memory, one row more") << "image" << QSize(7071, 7072) << true;
    QTest::newRow("file") << "file" << QSize(7071, 7071) << false;
    QTest::newRow("file, one row more") << "file" << QSize(7071, 7072) << true;
    // The picture is tiny, but its file is one byte past maxFileBytes, so only the file's size can
    // refuse it.
    QTest::newRow("file past the size of file read") << "sparse file" << QSize(8, 6) << true;
    // A 48-bit scan decodes to eight bytes a pixel: more than four times its pixels, yet within
    // the limits.
    QTest::newRow("encoded, 16 bits a channel") << "encoded, 16 bits" << QSize(5200, 5200) << false;
}

// A picture of more pixels than are read is refused as too large, before it is decoded.
void PicturePasteTest::picturesPastTheLimitsAreRefused() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(bool, refused);
    // One bit a pixel keeps even 7071 × 7072 at about 6 MB in memory. RGBX64 makes the PNG hold 16
    // bits a channel.
    QImage picture(size, kind == u"encoded, 16 bits" ? QImage::Format_RGBX64 : QImage::Format_Mono);
    picture.fill(1);
    PictureSource source;
    if (kind == u"encoded, 16 bits") {
        source = PictureSource::fromData(encoded(picture, "PNG"), "pasteboard");
        // The large in-memory copy is dropped once encoded, so decoding works only from the bytes.
        picture = QImage();
        QBuffer bytes(&source.data);
        // Confirms that the PNG really holds 16 bits a channel, or the row would only repeat the
        // 8-bit case.
        QCOMPARE(QImageReader(&bytes).imageFormat(), QImage::Format_RGBX64);
    } else if (kind == u"image") {
        source = PictureSource::fromImage(picture, "pasteboard");
    } else if (kind == u"encoded") {
        source = PictureSource::fromData(encoded(picture, "PNG"), "pasteboard");
    } else {
        const QString path = m_environment->path("picture.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(encoded(picture, "PNG")) > 0);
        // Sparse: the size is past the cap without writing it.
        if (kind == u"sparse file")
            QVERIFY(file.resize(PictureSource::maxFileBytes + 1));
        file.close();
        source = PictureSource::fromFile(path);
    }
    const DecodedPicture decoded = decodePicture(source);
    // A refused picture reports tooLarge, not an unreadable picture, and carries no image. An
    // accepted picture keeps its full size.
    QCOMPARE(decoded.failure, refused ? DecodedPicture::Failure::tooLarge : DecodedPicture::Failure::none);
    // A null image maps to an invalid QSize, so a refused row matches.
    QCOMPARE(decoded.image.isNull() ? QSize() : decoded.image.size(), refused ? QSize() : size);
}

// A picture on the clipboard larger than is read comes with its size only: recognition says it is
// too large, rather than nothing at all.
void PicturePasteTest::pictureTooLargeToReadIsHandedOnAsSuch() {
    // Built by hand: the snapshot records only the size of the image on offer, one past
    // largestPictureRead, with no picture data, next to a readable file URL.
    PasteboardSnapshot contents;
    contents.answered = true;
    contents.formats = QStringList{QStringLiteral("image/png"), QStringLiteral("text/uri-list")};
    contents.oversizedImage = Pasteboard::largestPictureRead + 1;
    contents.urls = {QUrl::fromLocalFile(m_spacedPath)};
    QVERIFY(PicturePaste::hasSupportedPayload(contents));
    const QList<PictureSource> pictures = PicturePaste::picturesToPaste(contents);
    // The picture still wins over the existing file, even though it cannot be read. It is handed
    // on as a source that decodes to tooLarge.
    QCOMPARE(pictures, QList<PictureSource>{PictureSource::oversizedPicture("pasteboard")});
    QCOMPARE(decodePicture(pictures.first()).failure, DecodedPicture::Failure::tooLarge);
}

// A scan's recorded resolution reaches the engine; a made-up one (72 or 96 dpi, as screenshot
// tools and Qt record) and none leave the engine to its estimate.
void PicturePasteTest::recordedResolution_data() {
    // given is what the engine receives. At 149 dpi and below it is 0, from 150 to 1200 it is the
    // recorded value, and at 2400 it is 0 again, as it is for a PPM that records nothing.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("given");
    QTest::newRow("72 dpi") << QByteArray("PNG") << 72 << 0;
    QTest::newRow("96 dpi") << QByteArray("PNG") << 96 << 0;
    QTest::newRow("149 dpi") << QByteArray("PNG") << 149 << 0;
    QTest::newRow("150 dpi") << QByteArray("PNG") << 150 << 150;
    QTest::newRow("300 dpi") << QByteArray("PNG") << 300 << 300;
    QTest::newRow("300 dpi, JPEG") << QByteArray("JPEG") << 300 << 300;
    QTest::newRow("600 dpi") << QByteArray("PNG") << 600 << 600;
    QTest::newRow("1200 dpi") << QByteArray("PNG") << 1200 << 1200;
    QTest::newRow("2400 dpi") << QByteArray("PNG") << 2400 << 0;
    QTest::newRow("none") << QByteArray("PPM") << 0 << 0;
}

void PicturePasteTest::recordedResolution() {
    QFETCH(QByteArray, format);
    QFETCH(int, recorded);
    QFETCH(int, given);
    QImage picture = smallPicture();
    if (recorded > 0) {
        // QImage stores dots per metre: 300 / 0.0254 is 11811.02, rounded to 11811, and decoding
        // must report 300 again.
        picture.setDotsPerMeterX(qRound(recorded / 0.0254));
        picture.setDotsPerMeterY(qRound(recorded / 0.0254));
    }
    // The file's suffix follows its format, lower-cased.
    const QString path = m_environment->path("scan." + QString::fromLatin1(format).toLower());
    QVERIFY(writeFile(path, encoded(picture, format.constData())));
    // The same picture arrives as a file, as raw bytes and as a QImage that Qt loaded from the
    // file. All three must carry the resolution through.
    for (const PictureSource& source :
         {PictureSource::fromFile(path), PictureSource::fromData(readFile(path), "pasteboard"),
          PictureSource::fromImage(QImage(path), "pasteboard")}) {
        const DecodedPicture decoded = decodePicture(source);
        QCOMPARE(decoded.failure, DecodedPicture::Failure::none);
        // The decoded value is compared only where it is passed on. For the other rows only the 0
        // that sourceResolution gives is checked.
        if (given > 0)
            QCOMPARE(decoded.resolution, recorded);
        QCOMPARE(TesseractRecognizer::sourceResolution(decoded.resolution), given);
    }
}

// Creates the application and runs every private slot, each one between init() and cleanup().
QTEST_MAIN(PicturePasteTest)
#include "tst_PicturePaste.moc"
