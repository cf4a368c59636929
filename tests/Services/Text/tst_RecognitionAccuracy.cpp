#include "Services/Text/PictureSource.h"
#include "Services/Text/TesseractRecognizer.h"

#include "TextPicture.h"

#include <QtTest>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

// How many words of what a picture shows come back, and in what order, measured against the
// `tesseract` command on the same picture: screenshots with columns, a dialog, code, a snippet and
// scanned pages. The command reads each picture twice, from a file that records no resolution (it
// then estimates one) and from a PNG that records the picture's resolution (the 96 dpi Qt writes
// for a screenshot, 300 for a scan); Brimwell reads the PNG and must read at least as many words
// as the better of the two. (Without its 300 dpi, the scanned table loses a fifth of its words.)
class RecognitionAccuracyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsAtLeastAsWellAsTheCommand_data();
    void readsAtLeastAsWellAsTheCommand();

private:
    std::unique_ptr<TesseractRecognizer> m_recognizer;
    QTemporaryDir m_folder;
};

namespace {

// A picture and the words it shows, in reading order; resolution: what it records of itself, in
// dots per inch (0: what Qt records, the screen's).
struct Fixture {
    QImage picture;
    QStringList words;
    int resolution = 0;
};

QStringList wordsOf(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A full-screen page of two columns of prose under a heading, as a browser or a reader shows it;
// each column is read to its end before the next.
Fixture twoColumns() {
    Fixture fixture{QImage(1920, 1080, QImage::Format_RGB32), {}};
    fixture.picture.fill(QColor(0xfb, 0xfb, 0xf8));
    QPainter painter(&fixture.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TextBlock{{120, 90}, {QStringLiteral("Field Notes from the Coast")}, 28}.draw(painter, fixture.words);
    TextBlock{{120, 190},
              {QStringLiteral("The morning tide left the harbour"),
               QStringLiteral("quiet and the boats rested on"), QStringLiteral("the sand while gulls walked"),
               QStringLiteral("between the ropes looking for"),
               QStringLiteral("scraps the fishermen dropped")},
              24}
        .draw(painter, fixture.words);
    TextBlock{{120, 560},
              {QStringLiteral("Evening brought lanterns to"), QStringLiteral("every window of the village")},
              20}
        .draw(painter, fixture.words);
    TextBlock{{1000, 190},
              {QStringLiteral("By noon the wind turned north"), QStringLiteral("and the market closed early"),
               QStringLiteral("so we carried the baskets home"),
               QStringLiteral("along the cliff path before"), QStringLiteral("the first heavy rain arrived")},
              24}
        .draw(painter, fixture.words);
    TextBlock{{1000, 560},
              {QStringLiteral("We wrote these notes by the"), QStringLiteral("stove and slept very well")},
              20}
        .draw(painter, fixture.words);
    return fixture;
}

// A mail or news reader on the whole screen.
Fixture sidebarAndColumns() {
    Fixture fixture;
    fixture.picture = TextPicture::readerScreenshot(fixture.words);
    return fixture;
}

// A scanned page of print.
Fixture page() {
    const TextPicture page = TextPicture::page(60, 34, QStringLiteral("DejaVu Serif"));
    Fixture fixture{page.render().convertToFormat(QImage::Format_RGB32), {}};
    for (const QString& line : page.lines)
        fixture.words += wordsOf(line);
    return fixture;
}

// A dialog over a darker desktop: its title, a question, an explanation and two buttons.
Fixture dialog() {
    Fixture fixture{QImage(900, 420, QImage::Format_RGB32), {}};
    fixture.picture.fill(QColor(0x50, 0x58, 0x66));
    QPainter painter(&fixture.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRect(60, 40, 780, 340), QColor(0xf4, 0xf4, 0xf6));
    painter.fillRect(QRect(60, 40, 780, 44), QColor(0xd8, 0xd8, 0xde));
    TextBlock{{84, 52}, {QStringLiteral("Unsaved Changes")}, 18}.draw(painter, fixture.words);
    TextBlock{{96, 116}, {QStringLiteral("Save changes to the quarterly report?")}, 22}.draw(painter,
                                                                                             fixture.words);
    TextBlock{{96, 170},
              {QStringLiteral("Your edits will be lost if you close"),
               QStringLiteral("the document without saving them.")},
              18}
        .draw(painter, fixture.words);
    painter.setPen(QColor(0x90, 0x90, 0x98));
    painter.drawRoundedRect(QRect(470, 300, 150, 44), 6, 6);
    painter.drawRoundedRect(QRect(650, 300, 150, 44), 6, 6);
    TextBlock{{505, 311}, {QStringLiteral("Cancel")}, 18}.draw(painter, fixture.words);
    TextBlock{{698, 311}, {QStringLiteral("Save")}, 18}.draw(painter, fixture.words);
    return fixture;
}

// Code in a dark editor.
Fixture codeBlock() {
    Fixture fixture{QImage(1000, 360, QImage::Format_RGB32), {}};
    fixture.picture.fill(QColor(0x1e, 0x1f, 0x24));
    QPainter painter(&fixture.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TextBlock{{40, 40},
              {QStringLiteral("def total_price(items, tax_rate):"),
               QStringLiteral("    subtotal = sum(item.price for item in items)"),
               QStringLiteral("    return subtotal * (1 + tax_rate)"), QString(),
               QStringLiteral("print(total_price(cart, 0.2))")},
              20,
              QColor(0xe6, 0xe6, 0xe6),
              true}
        .draw(painter, fixture.words);
    return fixture;
}

// A small cut-out of two lines.
Fixture snippet() {
    Fixture fixture{QImage(440, 80, QImage::Format_RGB32), {}};
    fixture.picture.fill(Qt::white);
    QPainter painter(&fixture.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TextBlock{
        {14, 10},
        {QStringLiteral("Order number 4471 ships on Tuesday"), QStringLiteral("Tracking code BX-20931")},
        16}
        .draw(painter, fixture.words);
    return fixture;
}

// Part of a page scanned at 300 dpi, as a scanner saves it with its resolution: a heading, a
// paragraph, a list and a small table of short cells in a serif print of about 11 points.
Fixture scannedTable() {
    Fixture fixture{QImage(2480, 1700, QImage::Format_RGB32), {}, 300};
    fixture.picture.fill(Qt::white);
    QPainter painter(&fixture.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto block = [&](QPoint origin, const QStringList& lines, int pixelSize) {
        TextBlock{origin, lines, pixelSize}.draw(painter, fixture.words);
    };
    block({236, 200}, {QStringLiteral("Quarterly Field Report")}, 72);
    block({236, 360},
          {QStringLiteral("The survey covered four sites along the river between March"),
           QStringLiteral("and May. Water levels stayed low and the crews finished early.")},
          44);
    block({236, 560},
          {QStringLiteral("1. Replace the gauges at the north bridge"),
           QStringLiteral("2. Order new sample bottles for June"),
           QStringLiteral("3. Send the maps to the county office")},
          44);
    // Three columns of short cells, ruled.
    const QList<QStringList> rows = {
        {QStringLiteral("Site"), QStringLiteral("Depth"), QStringLiteral("Notes")},
        {QStringLiteral("Mill"), QStringLiteral("4.2"), QStringLiteral("clear")},
        {QStringLiteral("Ford"), QStringLiteral("2.8"), QStringLiteral("muddy")},
        {QStringLiteral("Weir"), QStringLiteral("5.1"), QStringLiteral("fast")}};
    const int left = 236;
    const int top = 900;
    const int rowHeight = 90;
    const QList<int> columns = {0, 420, 800, 1300};
    painter.setPen(QPen(Qt::black, 3));
    for (int row = 0; row <= rows.size(); ++row)
        painter.drawLine(left, top + row * rowHeight, left + columns.last(), top + row * rowHeight);
    for (const int column : columns)
        painter.drawLine(left + column, top, left + column, top + int(rows.size()) * rowHeight);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (qsizetype column = 0; column < 3; ++column)
            block({left + columns.at(column) + 24, top + int(row) * rowHeight + 18},
                  {rows.at(row).at(column)}, 44);
    }
    return fixture;
}

// The share of the expected words that come back in the expected order (the longest common
// subsequence of the two word lists over the number of expected words): a missed, misread or
// misplaced word counts against it, so columns read across count as wrong.
double wordAccuracy(const QStringList& expected, const QStringList& found) {
    if (expected.isEmpty())
        return 1.0;
    std::vector<int> previous(size_t(found.size()) + 1, 0);
    std::vector<int> current(previous.size(), 0);
    for (const QString& word : expected) {
        for (qsizetype j = 0; j < found.size(); ++j)
            current[size_t(j) + 1] = word == found.at(j)
                                         ? previous[size_t(j)] + 1
                                         : std::max(previous[size_t(j) + 1], current[size_t(j)]);
        std::swap(previous, current);
    }
    return double(previous.back()) / double(expected.size());
}

} // namespace

Q_DECLARE_METATYPE(Fixture)

void RecognitionAccuracyTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QFAIL("the tesseract command is not installed (scripts/install-deps installs it)");
    QVERIFY(m_folder.isValid());
    m_recognizer = std::make_unique<TesseractRecognizer>();
}

void RecognitionAccuracyTest::readsAtLeastAsWellAsTheCommand_data() {
    QTest::addColumn<Fixture>("fixture");
    QTest::newRow("two columns") << twoColumns();
    QTest::newRow("sidebar and two columns") << sidebarAndColumns();
    QTest::newRow("scanned page") << page();
    QTest::newRow("dialog") << dialog();
    QTest::newRow("code block") << codeBlock();
    QTest::newRow("snippet") << snippet();
    QTest::newRow("scanned table, 300 dpi recorded") << scannedTable();
}

void RecognitionAccuracyTest::readsAtLeastAsWellAsTheCommand() {
    QFETCH(Fixture, fixture);
    if (fixture.resolution > 0) {
        fixture.picture.setDotsPerMeterX(qRound(fixture.resolution / 0.0254));
        fixture.picture.setDotsPerMeterY(qRound(fixture.resolution / 0.0254));
    }
    // A PPM records no resolution; a PNG records the picture's (Qt's 96 dpi when it has none of its
    // own). Brimwell reads the PNG as it reads any picture file.
    QStringList commandWords;
    double reference = 0.0;
    QString png;
    for (const char* format : {"ppm", "png"}) {
        const QString path = m_folder.filePath(QStringLiteral("%1.%2").arg(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
            QLatin1String(format)));
        QVERIFY(fixture.picture.save(path));
        png = path;
        QProcess command;
        // One thread, as Brimwell's engine uses: the same words, and no slower on a busy machine.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        command.setProcessEnvironment(environment);
        command.start(QStringLiteral("tesseract"),
                      {path, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
        QVERIFY(command.waitForFinished(300000));
        QCOMPARE(command.exitCode(), 0);
        const QStringList words = wordsOf(QString::fromUtf8(command.readAllStandardOutput()));
        const double accuracy = wordAccuracy(fixture.words, words);
        qInfo("%s: the tesseract command read %.0f%% of the words in order from the %s",
              QTest::currentDataTag(), accuracy * 100.0, format);
        if (accuracy >= reference) {
            reference = accuracy;
            commandWords = words;
        }
    }

    const DecodedPicture decoded = decodePicture(PictureSource::fromFile(png));
    QCOMPARE(decoded.failure, DecodedPicture::Failure::none);
    const RecognitionResult result =
        m_recognizer->recognize(decoded.image, decoded.resolution, [] { return false; });
    QVERIFY2(!result.failed(), qPrintable(result.error));
    const QStringList ownWords = wordsOf(result.lines.join(QLatin1Char('\n')));

    const double own = wordAccuracy(fixture.words, ownWords);
    qInfo("%s: %d words; read %.0f%% of them in order", QTest::currentDataTag(), int(fixture.words.size()),
          own * 100.0);
    QVERIFY2(own >= reference,
             qPrintable(QStringLiteral("read:\n%1\nthe command read:\n%2")
                            .arg(result.lines.join(QLatin1Char('\n')), commandWords.join(QLatin1Char(' ')))));
}

QTEST_MAIN(RecognitionAccuracyTest)
#include "tst_RecognitionAccuracy.moc"
