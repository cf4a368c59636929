/*
 * Checks how ScreenshotPicture admits or refuses a picture given as encoded bytes, a file path or
 * a decoded QImage, comparing each Result's outcome with what the Limits allow. Test pictures are
 * built in memory: encode() saves a solid-colour image into a byte array, and forgedPng() rewrites
 * a real PNG's header so the size it claims no longer matches its data. For admitted pictures the
 * tests also check the reported pixel size, the stored PNG and, for an 8K screen, the thumbnail's
 * bounds.
 */
#include "TestEnvironment.h"

#include "Services/Screenshot/ScreenshotItem.h"
#include "Services/Screenshot/ScreenshotPicture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// Serialises the image through a QBuffer over the returned array, so no file is touched.
QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 80, 160));
    return image;
}

// Bitwise CRC-32 as carried by PNG chunks: the register starts at all ones, each byte is folded in
// low bit first, and the result is inverted. 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is XORed in only when that bit is set.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small, valid PNG whose header claims width x height: decoding it would allocate that much.
QByteArray forgedPng(quint32 width, quint32 height) {
    QByteArray bytes = encode(filled(8, 8), "PNG");
    const int ihdr = 8 + 4; // signature, chunk length
    qToBigEndian(width, bytes.data() + ihdr + 4);
    qToBigEndian(height, bytes.data() + ihdr + 8);
    // ihdr is 12, the offset of the chunk type, so width lands at 16, height at 20, and the CRC
    // over type plus 13 data bytes (17 bytes from 12) goes at 29. Rewriting it keeps the chunk
    // consistent, so the picture is refused for its size and not for a damaged chunk.
    qToBigEndian(crc32(bytes.mid(ihdr, 4 + 13)), bytes.data() + ihdr + 4 + 13);
    return bytes;
}

} // namespace

class tst_ScreenshotPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the input bytes, the exclusive lower bound on a side and the expected
    // outcome; a bound of 0 lets every real picture through on size.
    void bytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("minimumSide");
        QTest::addColumn<ScreenshotPicture::Outcome>("outcome");
        using O = ScreenshotPicture::Outcome;
        const QByteArray png = encode(filled(300, 200), "PNG");
        const QByteArray jpeg = encode(filled(300, 200), "JPEG");
        QTest::newRow("png") << png << 100 << O::Ok;
        QTest::newRow("jpeg") << jpeg << 0 << O::Ok;
        // Cutting the tail keeps a decodable header, so these rows expect Incomplete rather than
        // NotAPicture.
        QTest::newRow("half a png") << png.left(png.size() / 2) << 0 << O::Incomplete;
        QTest::newRow("a jpeg without its end") << jpeg.left(jpeg.size() - 40) << 0 << O::Incomplete;
        QTest::newRow("text") << QByteArray("hello") << 0 << O::NotAPicture;
        QTest::newRow("empty") << QByteArray() << 0 << O::NotAPicture;
        // A 300 x 200 PNG against 200: the shorter side equals the bound, and the bound is
        // exclusive, so it is TooSmall; against 100 the same PNG passes.
        QTest::newRow("200 high is not above 200") << png << 200 << O::TooSmall;
        // An 8K screen decodes; a forged header asking for 40000 x 40000 (6 GB) is refused unread.
        QTest::newRow("forged header") << forgedPng(40000, 40000) << 0 << O::TooLarge;
    }
    void bytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, minimumSide);
        QFETCH(ScreenshotPicture::Outcome, outcome);
        ScreenshotPicture::Limits limits;
        limits.minimumSideExclusive = minimumSide;
        const ScreenshotPicture::Result result = ScreenshotPicture::fromBytes(bytes, limits);
        QCOMPARE(result.outcome, outcome);
        // Both Ok rows are 300 x 200, so one size serves; the JPEG row shows the stored picture
        // comes out as PNG whatever format came in.
        if (outcome == ScreenshotPicture::Outcome::Ok) {
            QCOMPARE(result.pixelSize, QSize(300, 200));
            QVERIFY(result.png.startsWith("\x89PNG"));
            QCOMPARE(QImage::fromData(result.png).size(), QSize(300, 200));
        }
    }

    // Default Limits must admit a 7680 x 4320 frame; the uniform fill keeps the stored PNG well
    // under the 2 MiB checked below.
    void largeScreensAreAdmitted() {
        const ScreenshotPicture::Result result =
            ScreenshotPicture::fromBytes(encode(filled(7680, 4320), "PNG"), ScreenshotPicture::Limits{});
        QCOMPARE(result.outcome, ScreenshotPicture::Outcome::Ok);
        QCOMPARE(result.pixelSize, QSize(7680, 4320));
        // Kept small: a thumbnail within its bounds, the picture as PNG.
        QVERIFY(result.thumbnail.width() <= ScreenshotItem::thumbnailBounds.width());
        QVERIFY(result.thumbnail.height() <= ScreenshotItem::thumbnailBounds.height());
        QVERIFY(result.png.size() < 2 * 1024 * 1024);
    }

    // maximumBytes is inclusive: one byte under the PNG's size gives TooLarge for bytes and for a
    // file alike, while the exact size is Ok.
    void sizeCap() {
        ScreenshotPicture::Limits limits;
        const QByteArray png = encode(filled(300, 200), "PNG");
        limits.maximumBytes = png.size() - 1;
        QCOMPARE(ScreenshotPicture::fromBytes(png, limits).outcome, ScreenshotPicture::Outcome::TooLarge);
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("Desktop/Screenshot big.png"));
        QVERIFY(writeFile(path, png));
        QCOMPARE(ScreenshotPicture::fromFile(path, limits).outcome, ScreenshotPicture::Outcome::TooLarge);
        limits.maximumBytes = png.size();
        QCOMPARE(ScreenshotPicture::fromFile(path, limits).outcome, ScreenshotPicture::Outcome::Ok);
    }

    // Opening a FIFO with no writer blocks, so getting NotRegularFile within a second shows the
    // file's type is checked before it is read; a directory is refused the same way, while a
    // missing path is Unreadable.
    void onlyRegularFilesAreRead() {
        TestEnvironment env;
        const QString fifo = env.path(QStringLiteral("Desktop/screenshot.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(ScreenshotPicture::fromFile(fifo, {}).outcome, ScreenshotPicture::Outcome::NotRegularFile);
        QVERIFY(elapsed.elapsed() < 1000);
        QCOMPARE(ScreenshotPicture::fromFile(env.path(QStringLiteral("Desktop")), {}).outcome,
                 ScreenshotPicture::Outcome::NotRegularFile);
        QCOMPARE(ScreenshotPicture::fromFile(env.path(QStringLiteral("Desktop/missing.png")), {}).outcome,
                 ScreenshotPicture::Outcome::Unreadable);
    }

    void decodedPictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ScreenshotPicture::Outcome>("outcome");
        QTest::newRow("100 x 101") << QSize(100, 101) << ScreenshotPicture::Outcome::TooSmall;
        QTest::newRow("101 x 101") << QSize(101, 101) << ScreenshotPicture::Outcome::Ok;
    }
    // fromImage applies the same bound to an already decoded picture: with 100, a width of 100
    // fails and 101 passes.
    void decodedPictures() {
        QFETCH(QSize, size);
        QFETCH(ScreenshotPicture::Outcome, outcome);
        ScreenshotPicture::Limits limits;
        limits.minimumSideExclusive = 100;
        const ScreenshotPicture::Result result =
            ScreenshotPicture::fromImage(filled(size.width(), size.height()), limits);
        QCOMPARE(result.outcome, outcome);
        if (outcome == ScreenshotPicture::Outcome::Ok)
            QCOMPARE(QImage::fromData(result.png).size(), size);
    }
};

// Runs without a GUI application; these tests only encode and decode images.
QTEST_GUILESS_MAIN(tst_ScreenshotPicture)
#include "tst_ScreenshotPicture.moc"
