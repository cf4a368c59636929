#include "Services/Text/TesseractRecognizer.h"

#include "TextPicture.h"

#include <QDir>
#include <QtTest>

#include <thread>

Q_DECLARE_METATYPE(TextPicture)

// The real engine on pictures drawn here.
class TesseractRecognizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsLines_data();
    void readsLines();
    void readsAWholePage_data();
    void readsAWholePage();
    void blankPictureHasNoText();
    void stopsWhenAsked();
    void readsOnTheThreadThatMadeItOnly();
    void preparedPictureIsDarkOnLight_data();
    void preparedPictureIsDarkOnLight();

private:
    std::unique_ptr<TesseractRecognizer> m_recognizer;
};

void TesseractRecognizerTest::initTestCase() {
    m_recognizer = std::make_unique<TesseractRecognizer>();
}

void TesseractRecognizerTest::readsLines_data() {
    QTest::addColumn<TextPicture>("picture");

    const QStringList lines{QStringLiteral("Quarterly report ready"),
                            QStringLiteral("Call Margaret at noon")};
    // An odd width: rows are padded in memory, so the engine must be given the real stride.
    QTest::newRow("dark on light, odd width")
        << TextPicture{lines, Qt::black, Qt::white, 28, QSize(601, 161)};
    QTest::newRow("light on dark") << TextPicture{lines, Qt::white, QColor(0x1e, 0x1e, 0x24)};
    QTest::newRow("dark on transparent") << TextPicture{lines, Qt::black, Qt::transparent};
    QTest::newRow("light on transparent") << TextPicture{lines, Qt::white, Qt::transparent};
    QTest::newRow("small screen text") << TextPicture{lines, QColor(0x30, 0x30, 0x30), Qt::white, 14};
}

void TesseractRecognizerTest::readsLines() {
    QFETCH(TextPicture, picture);
    const RecognitionResult result = m_recognizer->recognize(picture.render(), 0, [] { return false; });
    QVERIFY2(!result.failed(), qPrintable(result.error));
    QCOMPARE(result.lines, picture.lines);
}

void TesseractRecognizerTest::readsAWholePage_data() {
    QTest::addColumn<TextPicture>("page");
    // A scan at 300 dpi: 60 printed lines, the whole height of the sheet.
    QTest::newRow("60 lines, serif") << TextPicture::page(60, 34, QStringLiteral("DejaVu Serif"));
    QTest::newRow("60 lines, sans") << TextPicture::page(60, 34, QStringLiteral("DejaVu Sans"));
    // Fewer, larger lines: the same page read at another text size.
    QTest::newRow("44 lines, larger print") << TextPicture::page(44, 44, QStringLiteral("DejaVu Serif"));
    // A page shown on a screen: small text, more of the sheet left blank.
    QTest::newRow("40 lines, screen size")
        << TextPicture::page(40, 18, QStringLiteral("DejaVu Sans"), {1240, 1754});
}

// Every line of a page-sized picture, in order: its text is several times the size of a screen's,
// which the engine must measure for itself.
void TesseractRecognizerTest::readsAWholePage() {
    QFETCH(TextPicture, page);
    const RecognitionResult result = m_recognizer->recognize(page.render(), 0, [] { return false; });
    QVERIFY2(!result.failed(), qPrintable(result.error));
    QCOMPARE(result.lines, page.lines);
}

void TesseractRecognizerTest::blankPictureHasNoText() {
    const RecognitionResult result = m_recognizer->recognize(
        TextPicture{{}, Qt::black, Qt::white, 28, QSize(400, 300)}.render(), 0, [] { return false; });
    QVERIFY(!result.failed());
    QVERIFY(result.lines.isEmpty());
}

void TesseractRecognizerTest::stopsWhenAsked() {
    const TextPicture picture{{QStringLiteral("never read")}};
    // Asked before it begins, and while the engine is at work: either way the outcome is a stop,
    // told as one, not a failure of the engine nor a picture without text.
    RecognitionResult result = m_recognizer->recognize(picture.render(), 0, [] { return true; });
    QCOMPARE(result.error, QStringLiteral("Text recognition was stopped."));
    QVERIFY(result.lines.isEmpty());
    int polls = 0;
    result = m_recognizer->recognize(picture.render(), 0, [&polls] { return ++polls > 1; });
    QVERIFY(polls > 1);
    QCOMPARE(result.error, QStringLiteral("Text recognition was stopped."));
    QVERIFY(result.lines.isEmpty());
    // The engine is still good for the next picture.
    QCOMPARE(m_recognizer->recognize(picture.render(), 0, [] { return false; }).lines, picture.lines);
}

// The engine's parallel loops stay on the recognition thread: no helper threads that would wait for
// each other on a busy machine.
void TesseractRecognizerTest::readsOnTheThreadThatMadeItOnly() {
    const auto threadCount = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const TextPicture picture{
        {QStringLiteral("Quarterly report ready"), QStringLiteral("Call Margaret at noon")}};
    const QImage image = picture.render();
    const qsizetype before = threadCount();
    qsizetype during = 0;
    QStringList lines;
    std::thread reader([&] {
        TesseractRecognizer recognizer;
        lines = recognizer.recognize(image, 0, [] { return false; }).lines;
        during = threadCount();
    });
    reader.join();
    QCOMPARE(lines, picture.lines);
    QCOMPARE(during, before + 1);
}

void TesseractRecognizerTest::preparedPictureIsDarkOnLight_data() {
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("background");
    QTest::newRow("dark on light") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("light on dark") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("dark on transparent") << QColor(Qt::black) << QColor(Qt::transparent);
    QTest::newRow("light on transparent") << QColor(Qt::white) << QColor(Qt::transparent);
    QTest::newRow("coloured on light") << QColor(0x1a, 0x0d, 0xab) << QColor(0xfa, 0xf0, 0xe0);
    QTest::newRow("coloured on dark") << QColor(0x98, 0xc3, 0x79) << QColor(0x1e, 0x1f, 0x24);
}

void TesseractRecognizerTest::preparedPictureIsDarkOnLight() {
    QFETCH(QColor, ink);
    QFETCH(QColor, background);
    const QImage prepared =
        TesseractRecognizer::prepare(TextPicture{{QStringLiteral("Mm")}, ink, background}.render());
    // Grey when there are only greys, which loses nothing; colour stays colour.
    const bool colour = ink.red() != ink.green() || background.red() != background.green();
    QCOMPARE(prepared.format(), colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // The corner is ground, far from the letters: light.
    const int ground = qGray(prepared.pixel(0, 0));
    QVERIFY(ground > 200);
    int darkest = 255;
    for (int y = 0; y < prepared.height(); ++y) {
        for (int x = 0; x < prepared.width(); ++x)
            darkest = std::min(darkest, qGray(prepared.pixel(x, y)));
    }
    QVERIFY(ground - darkest > 100);
    if (!colour) {
        QCOMPARE(ground, 255);
        QCOMPARE(darkest, 0);
    }
}

QTEST_MAIN(TesseractRecognizerTest)
#include "tst_TesseractRecognizer.moc"
