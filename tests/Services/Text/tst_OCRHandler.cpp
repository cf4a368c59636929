/*
 * Exercises OCRHandler, which takes pictures from images, bytes, files, the clipboard and drops,
 * recognises them on another thread and routes the text to the note draft, a focused editable
 * field or the clipboard. By default the engine is a ScriptedRecognizer, which reads its answer
 * from text metadata set by pictureSaying() and can be held on EngineLog's semaphores, so tests
 * decide when set-up and recognition finish. Time-outs run on the test environment's manual clock,
 * so only advance() makes them fire. init() resets the shared fakes, handler() builds the handler
 * on first use, and cleanup() frees any held engine before destroying it.
 */
#include "Services/Text/OCRHandler.h"

#include "FakePasteboard.h"
#include "TestEnvironment.h"
#include "TextPicture.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/FocusedTextField.h"
#include "Platform/Notifier.h"
#include "Services/Text/PictureDropTarget.h"
#include "Services/Text/TesseractRecognizer.h"

#include <QBuffer>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QSemaphore>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What the tests see of the engine, shared with the recognition thread.
struct EngineLog {
    // Atomics because the recognizer writes these on the recognition thread while the test thread
    // polls them with QTRY_COMPARE.
    std::atomic<int> created{0};
    // Thread that constructed the latest engine; engineIsMadeAtTheFirstPictureOnly checks it is
    // not the test's own thread.
    std::atomic<QThread*> thread{nullptr};
    QSemaphore gate; // slow pictures wait here until the test lets them go
    std::atomic<bool> slowSetUp{false};
    QSemaphore setUpGate;      // with slowSetUp, making the engine waits here
    std::atomic<int> begun{0}; // pictures the engine has begun on
};

// Reads the words a test wrote into the picture's text fields; a picture marked slow waits for the
// test first.
class ScriptedRecognizer final : public TextRecognizer {
public:
    // Counts itself and records its thread before any wait, so a test sees the engine exists while
    // its set-up is still held; with slowSetUp each construction takes one permit from setUpGate.
    explicit ScriptedRecognizer(EngineLog& log) : m_log(log) {
        ++m_log.created;
        m_log.thread = QThread::currentThread();
        if (m_log.slowSetUp)
            m_log.setUpGate.acquire();
    }

    // begun rises before the slow wait, so tests can tell the engine has started on a picture that
    // is still held. Lines are split on newlines with empty ones dropped, so a picture whose words
    // are empty yields no lines, which the blank row expects to be reported as no text found.
    RecognitionResult recognize(const QImage& picture, int, const StopRequested&) override {
        ++m_log.begun;
        if (picture.text(QStringLiteral("slow")) == QLatin1String("yes"))
            m_log.gate.acquire();
        return {picture.text(QStringLiteral("words")).split(QLatin1Char('\n'), Qt::SkipEmptyParts), {}};
    }

private:
    EngineLog& m_log;
};

// The default 16 x 16 size is what tests pass to timeoutMsFor when advancing the clock; the words
// and slow metadata keys carry the scripted answer and the hold.
QImage pictureSaying(const QString& words, bool slow = false, QSize size = QSize(16, 16)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setText(QStringLiteral("words"), words);
    if (slow)
        picture.setText(QStringLiteral("slow"), QStringLiteral("yes"));
    return picture;
}

// A PNG whose header claims 20000 by 20000 pixels over a few bytes of data, as a decompression
// bomb does: decoding it would take 1.6 GB.
QByteArray decompressionBomb() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&buffer, "PNG");
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    qToBigEndian<quint32>(20000, png.data() + 16);
    qToBigEndian<quint32>(20000, png.data() + 20);
    // Same bitwise CRC-32 as PNG chunks carry, taken over the 17 bytes of chunk type and header
    // data from offset 12, and stored inverted at 29, right after them.
    quint32 crc = 0xffffffff;
    for (const char byte : png.mid(12, 17)) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    qToBigEndian<quint32>(~crc, png.data() + 29);
    return png;
}

// Expected status lines, built once from the handler's UTF-16 constants so the comparisons follow
// any change to them.
const QString extracting = QString::fromUtf16(OCRHandler::statusExtracting);
const QString pasted = QString::fromUtf16(OCRHandler::statusTextPasted);
const QString failed = QString::fromUtf16(OCRHandler::statusFailed);

} // namespace

class OCRHandlerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void engineIsMadeAtTheFirstPictureOnly();
    void textGoesToTheFirstDestinationThatTakesIt_data();
    void textGoesToTheFirstDestinationThatTakesIt();
    void onlyEditableFocusedFieldsTakeText();
    void twoPicturesAreRoutedInOrder();
    void timeGrowsWithThePicture_data();
    void timeGrowsWithThePicture();
    void timeOutReportsOnceAndDropsTheLateText();
    void engineSetUpDoesNotCountAgainstThePicture();
    void everyOutcomeEndsTheReadingAndSaysSo_data();
    void everyOutcomeEndsTheReadingAndSaysSo();
    void readingLastsUntilTheLastPicture();
    void keyReadsTheClipboardOffTheInterfaceThread_data();
    void keyReadsTheClipboardOffTheInterfaceThread();
    void pasteWithoutPictureFails();
    void pastedFifoFailsWithoutHanging();
    void unreadableDroppedPictureFails();
    void dropIsIgnoredWhileTheLastOneIsProcessed();
    void dropWithoutPictureFails();
    void dropOfUnreadableFileClearsTheBusyFlag();
    void emptyDropDoesNothing();
    void editorTakesPictureDropsOnly();

    void tesseractReadsTwoLinesIntoTheDraft();
    void tesseractFindsNothingOnABlankPicture();

private:
    // Built on first call, so a test can set m_useTesseract, m_overlayVisible or slowSetUp before
    // it.
    OCRHandler& handler();
    void useTesseract() { m_useTesseract = true; }

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<NoteStore> m_store;
    FakePasteboard m_pasteboard;
    FakeFocusedTextField m_field;
    FakeNotifier m_notifier;
    EngineLog m_engine;
    // Read through the lambda given to the handler each time text is routed, so changing it
    // between pictures takes effect.
    bool m_overlayVisible = true;
    bool m_useTesseract = false;
    // Declared last so it is destroyed first, before the store, fakes and EngineLog it refers to.
    std::unique_ptr<OCRHandler> m_handler;
};

// The fakes and EngineLog are members kept across test functions, so every field a test may change
// is put back here; the two gates are emptied by cleanup() instead.
void OCRHandlerTest::init() {
    m_environment = std::make_unique<TestEnvironment>();
    m_store = std::make_unique<NoteStore>(m_environment->noteStoreSeams());
    m_pasteboard.copyText(QString());
    m_pasteboard.holdReads = false;
    m_pasteboard.answering = true;
    m_field = FakeFocusedTextField();
    m_notifier.notices.clear();
    m_engine.created = 0;
    m_engine.slowSetUp = false;
    m_engine.begun = 0;
    m_overlayVisible = true;
    m_useTesseract = false;
    // The test runner turns debug output off; the ignored-drop line is checked here.
    const_cast<QLoggingCategory&>(lcOcr()).setEnabled(QtDebugMsg, true);
}

void OCRHandlerTest::cleanup() {
    // Nothing may be left waiting on the gate, or the recognition thread would never end.
    m_engine.gate.release(100);
    m_engine.setUpGate.release(100);
    // Destroyed only once any held engine can run to its end.
    m_handler.reset();
    // Leftover permits are taken back one at a time, so in the next test the first acquire blocks
    // again.
    while (m_engine.gate.available() > 0)
        m_engine.gate.tryAcquire();
    while (m_engine.setUpGate.available() > 0)
        m_engine.setUpGate.tryAcquire();
    // Store and environment go after the handler, which holds references to the store and the
    // environment's clock.
    m_store.reset();
    m_environment.reset();
}

OCRHandler& OCRHandlerTest::handler() {
    if (!m_handler) {
        // The real engine is the default; the scripted one replaces it unless useTesseract() was
        // called, and the engine is only made when the factory is called, which
        // engineIsMadeAtTheFirstPictureOnly shows happens at the first picture.
        RecognitionWorker::RecognizerFactory factory = [] { return std::make_unique<TesseractRecognizer>(); };
        if (!m_useTesseract)
            factory = [this] { return std::make_unique<ScriptedRecognizer>(m_engine); };
        m_handler = std::make_unique<OCRHandler>(
            OCRHandler::Dependencies{*m_store, m_pasteboard, m_field, m_notifier, m_environment->clock(),
                                     [this] { return m_overlayVisible; }, factory});
    }
    return *m_handler;
}

// No engine exists until the first picture; the status turns to Extracting before process()
// returns, and a second picture reuses the same engine, its text joining the first's on a new
// line.
void OCRHandlerTest::engineIsMadeAtTheFirstPictureOnly() {
    OCRHandler& ocr = handler();
    QCOMPARE(ocr.statusMessage(), QStringLiteral("Idle"));
    QVERIFY(!ocr.isRecognitionStarted());
    QCOMPARE(m_engine.created.load(), 0);

    int completions = 0;
    ocr.process(PictureSource::fromImage(pictureSaying("first"), "pasteboard"), [&] { ++completions; });
    QCOMPARE(ocr.statusMessage(), extracting);
    QTRY_COMPARE(completions, 1);
    ocr.process(PictureSource::fromImage(pictureSaying("second"), "pasteboard"), [&] { ++completions; });
    QTRY_COMPARE(completions, 2);

    QCOMPARE(m_engine.created.load(), 1);
    QVERIFY(m_engine.thread.load() != QThread::currentThread());
    QCOMPARE(m_store->currentDraft(), QStringLiteral("first\nsecond"));
}

void OCRHandlerTest::textGoesToTheFirstDestinationThatTakesIt_data() {
    QTest::addColumn<bool>("overlayVisible");
    QTest::addColumn<bool>("fieldEditable");
    QTest::addColumn<QString>("draftBefore");
    QTest::addColumn<QString>("draftAfter");
    QTest::addColumn<QString>("inField");
    QTest::addColumn<QString>("onClipboard");

    // Precedence: a shown overlay takes the text into the draft even when a field could take it, a
    // hidden overlay gives it to an editable focused field, and otherwise it goes to the
    // clipboard. A non-empty draft gets the text after a newline.
    const QString words = QStringLiteral("Line one\nLine two");
    QTest::newRow("overlay shown, empty draft") << true << true << "" << words << ""
                                                << "";
    QTest::newRow("overlay shown, draft with text") << true << false << "Earlier"
                                                    << "Earlier\n" + words << ""
                                                    << "";
    QTest::newRow("overlay hidden, editable field") << false << true << "Earlier"
                                                    << "Earlier" << words << "";
    QTest::newRow("overlay hidden, no field takes it") << false << false << "Earlier"
                                                       << "Earlier"
                                                       << "" << words;
}

void OCRHandlerTest::textGoesToTheFirstDestinationThatTakesIt() {
    QFETCH(bool, overlayVisible);
    QFETCH(bool, fieldEditable);
    QFETCH(QString, draftBefore);
    QFETCH(QString, draftAfter);
    QFETCH(QString, inField);
    QFETCH(QString, onClipboard);

    m_overlayVisible = overlayVisible;
    m_field.editable = fieldEditable;
    m_store->setCurrentDraft(draftBefore);
    int completions = 0;
    handler().process(PictureSource::fromImage(pictureSaying("Line one\nLine two"), "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE(completions, 1);

    QCOMPARE(handler().statusMessage(), pasted);
    QCOMPARE(m_store->currentDraft(), draftAfter);
    QCOMPARE(m_field.inserted, inField);
    QCOMPARE(m_pasteboard.text(), onClipboard);
    // Only the clipboard route is announced with a notice.
    const QList<std::pair<QString, QString>> notices =
        onClipboard.isEmpty()
            ? QList<std::pair<QString, QString>>{}
            : QList<std::pair<QString, QString>>{{"OCR Complete", "Recognized text copied to clipboard."}};
    QCOMPARE(m_notifier.notices, notices);
}

// Uses real widgets, so the window must be active for setFocus to make a widget the focused one; a
// read-only line edit and the key-sequence recorder refuse the text, and the refused line edit
// stays empty.
void OCRHandlerTest::onlyEditableFocusedFieldsTakeText() {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* text = new QTextEdit(&window);
    auto* recorder = new QKeySequenceEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(line);
    layout->addWidget(text);
    layout->addWidget(recorder);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    ApplicationFocusedTextField field;
    text->setFocus();
    QVERIFY(field.insert("into the text view"));
    QCOMPARE(text->toPlainText(), QStringLiteral("into the text view"));

    line->setReadOnly(true);
    line->setFocus();
    QVERIFY(!field.insert("nowhere"));
    QCOMPARE(line->text(), QString());
    line->setReadOnly(false);
    QVERIFY(field.insert("typed"));
    QCOMPARE(line->text(), QStringLiteral("typed"));

    recorder->setFocus();
    QVERIFY(!field.insert("not a chord"));
}

// Completion callbacks and draft lines follow the order the pictures were handed over.
void OCRHandlerTest::twoPicturesAreRoutedInOrder() {
    QStringList completed;
    handler().process(PictureSource::fromImage(pictureSaying("alpha"), "pasteboard"),
                      [&] { completed << "alpha"; });
    handler().process(PictureSource::fromImage(pictureSaying("beta"), "pasteboard"),
                      [&] { completed << "beta"; });
    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(completed, (QStringList{"alpha", "beta"}));
    QCOMPARE(m_store->currentDraft(), QStringLiteral("alpha\nbeta"));
}

// Rows for 5 s plus 10 s per million pixels: 420 x 70 is 29,400 pixels, adding 294 ms for 5294;
// 7071 x 7071 is 49,999,041 pixels, adding 499,990.41 ms, which ends at 504990.
void OCRHandlerTest::timeGrowsWithThePicture_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("nothing") << QSize(0, 0) << 5000;
    QTest::newRow("a snippet") << QSize(420, 70) << 5294;
    QTest::newRow("a screenshot") << QSize(1920, 1080) << 25736;
    QTest::newRow("a page") << QSize(2400, 3000) << 77000;
    QTest::newRow("a photo") << QSize(4000, 3000) << 125000;
    QTest::newRow("the largest picture read") << QSize(7071, 7071) << 504990;
}

// 5 s, and 10 s more for each million pixels.
void OCRHandlerTest::timeGrowsWithThePicture() {
    QFETCH(QSize, size);
    QFETCH(int, timeoutMs);
    QCOMPARE(OCRHandler::timeoutMsFor(size), timeoutMs);
}

// The slow 2400 x 3000 picture gets 77000 ms: one millisecond short changes nothing, and the last
// millisecond fails it once with both log lines, ends reading and calls its completion.
void OCRHandlerTest::timeOutReportsOnceAndDropsTheLateText() {
    OCRHandler& ocr = handler();
    QStringList statuses;
    connect(&ocr, &OCRHandler::statusMessageChanged, this,
            [&](const QString& status) { statuses << status; });
    int slowCompletions = 0;
    // A page has its own time, longer than a snippet's.
    ocr.process(PictureSource::fromImage(pictureSaying("too late", true, QSize(2400, 3000)), "pasteboard"),
                [&] { ++slowCompletions; });
    // The picture's time runs from when the engine begins on it.
    QTRY_COMPARE(m_engine.begun.load(), 1);
    // Delivers pending events, so whatever the engine's start posted to this thread is handled
    // before the clock moves.
    QCoreApplication::processEvents();

    m_environment->clock().advance(77000 - 1);
    QCOMPARE(slowCompletions, 0);
    QVERIFY(ocr.isReading());
    QTest::ignoreMessage(QtCriticalMsg, "OCR timed out after 77.000000s.");
    QTest::ignoreMessage(QtCriticalMsg, "OCR failed with error: OCR request timed out.");
    m_environment->clock().advance(1);
    QCOMPARE(slowCompletions, 1);
    QVERIFY(!ocr.isReading());
    QCOMPARE(statuses, (QStringList{extracting, failed}));

    // The engine ends after all; its text goes nowhere. The next picture's outcome comes after it.
    m_engine.gate.release();
    int nextCompletions = 0;
    ocr.process(PictureSource::fromImage(pictureSaying("on time"), "pasteboard"), [&] { ++nextCompletions; });
    QTRY_COMPARE(nextCompletions, 1);
    QCOMPARE(slowCompletions, 1);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("on time"));
    // The late "too late" text reached neither the draft nor the clipboard.
    QCOMPARE(m_pasteboard.text(), QString());
    // Advancing past the next picture's own time after it finished gives no second completion and
    // no extra status, so its timer no longer runs.
    m_environment->clock().advance(OCRHandler::timeoutMsFor(QSize(16, 16)));
    QCOMPARE(nextCompletions, 1);
    QCOMPARE(statuses, (QStringList{extracting, failed, extracting, pasted}));
}

// Loading and setting up the engine at the first picture can take long on a busy machine; that is
// not the picture's time, which starts when the engine begins on it.
void OCRHandlerTest::engineSetUpDoesNotCountAgainstThePicture() {
    // Makes the engine's constructor block on setUpGate until the test releases it.
    m_engine.slowSetUp = true;
    int completions = 0;
    handler().process(PictureSource::fromImage(pictureSaying("worth the wait"), "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE(m_engine.created.load(), 1);
    // Three whole picture time-outs pass while set-up is held, yet nothing fails and the status
    // stays Extracting.
    m_environment->clock().advance(3 * OCRHandler::timeoutMsFor(QSize(16, 16)));
    QCoreApplication::processEvents();
    QCOMPARE(completions, 0);
    QCOMPARE(handler().statusMessage(), extracting);

    m_engine.setUpGate.release();
    QTRY_COMPARE(completions, 1);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("worth the wait"));
    QCOMPARE(handler().statusMessage(), pasted);
}

// Each row names the picture to hand over, the draft expected afterwards and the notice, which is
// empty when nothing fails.
void OCRHandlerTest::everyOutcomeEndsTheReadingAndSaysSo_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("notice");
    QTest::newRow("text") << "words"
                          << "some words"
                          << "";
    QTest::newRow("no text") << "blank"
                             << ""
                             << "No text found in the picture";
    QTest::newRow("not a picture") << "garbage"
                                   << ""
                                   << "The picture could not be read";
    QTest::newRow("a file that is no picture") << "text file"
                                               << ""
                                               << "The picture could not be read";
    QTest::newRow("too many pixels") << "many pixels"
                                     << ""
                                     << "The picture is too large to read";
    QTest::newRow("a side too long") << "long"
                                     << ""
                                     << "The picture is too large to read";
    QTest::newRow("a decompression bomb") << "bomb"
                                          << ""
                                          << "The picture is too large to read";
    QTest::newRow("a decompression bomb, pasted") << "pasted bomb"
                                                  << ""
                                                  << "The picture is too large to read";
    // Read from the clipboard to its end, but more bytes than a picture file that is read.
    QTest::newRow("a picture of 70 MB, pasted") << "pasted 70 MB"
                                                << ""
                                                << "The picture is too large to read";
    QTest::newRow("too long to read") << "slow"
                                      << ""
                                      << "Text recognition took too long";
}

// From the moment a picture is handed over until its text is in or it is known that none will
// come, recognition is reading; every way it ends ends the reading, and each one that gives
// nothing says so once, in one short line.
void OCRHandlerTest::everyOutcomeEndsTheReadingAndSaysSo() {
    QFETCH(QString, picture);
    QFETCH(QString, draft);
    QFETCH(QString, notice);
    const QString textFile = m_environment->path("notes.png");
    QVERIFY(writeFile(textFile, "words, not a picture"));

    OCRHandler& ocr = handler();
    QSignalSpy reading(&ocr, &OCRHandler::readingChanged);
    QSignalSpy notices(&ocr, &OCRHandler::recognitionFailed);
    int completions = 0;
    const auto completed = [&] { ++completions; };
    // A time-out logs itself and the failure; every other failure logs one line.
    for (int line = 0; line < (notice.isEmpty() ? 0 : picture == u"slow" ? 2 : 1); ++line)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(".")));
    // Each process() call starts reading before it returns. The Mono pictures cost one bit per
    // pixel: 8000 x 7000 is 56 million pixels in 7,000,000 bytes, and 40000 x 1 is few pixels but
    // one side too long. The two pasted rows go through the clipboard paths below and pass no
    // completion.
    if (picture == u"words")
        ocr.process(PictureSource::fromImage(pictureSaying(draft), "pasteboard"), completed);
    else if (picture == u"blank")
        ocr.process(PictureSource::fromImage(pictureSaying({}), "pasteboard"), completed);
    else if (picture == u"garbage")
        ocr.process(PictureSource::fromData("not a picture", "pasteboard"), completed);
    else if (picture == u"text file")
        ocr.process(PictureSource::fromFile(textFile), completed);
    else if (picture == u"many pixels")
        ocr.process(PictureSource::fromImage(QImage(8000, 7000, QImage::Format_Mono), "pasteboard"),
                    completed);
    else if (picture == u"bomb")
        ocr.process(PictureSource::fromData(decompressionBomb(), "pasteboard"), completed);
    else if (picture == u"long")
        ocr.process(PictureSource::fromImage(QImage(40000, 1, QImage::Format_Mono), "pasteboard"), completed);
    else if (picture == u"slow")
        ocr.process(PictureSource::fromImage(pictureSaying("too late", true), "pasteboard"), completed);
    // The snapshot says the owner answered with a PNG of 70,000,000 bytes, and
    // processPasteboardContents starts reading before it returns; processPasteboard reads the
    // clipboard later, hence QTRY for the pasted bomb.
    if (picture == u"pasted 70 MB") {
        PasteboardSnapshot contents;
        contents.answered = true;
        contents.formats = QStringList{QStringLiteral("image/png")};
        contents.oversizedImage = 70'000'000;
        ocr.processPasteboardContents(contents);
        QCOMPARE(reading.count(), 1);
    } else if (picture == u"pasted bomb") {
        auto* data = new QMimeData;
        data->setData("image/png", decompressionBomb());
        m_pasteboard.copyMimeData(data);
        handler().processPasteboard();
        QTRY_COMPARE(reading.count(), 1);
    } else {
        QCOMPARE(reading.count(), 1);
    }
    QCOMPARE(reading.at(0).at(0).toBool(), true);
    QVERIFY(ocr.isReading());

    // The slow row must fail only by time: once the engine has begun and events are handled there
    // is no notice yet, and advancing by the 16 x 16 time-out ends it.
    if (picture == u"slow") {
        QTRY_COMPARE(m_engine.begun.load(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(notices.count(), 0);
        m_environment->clock().advance(OCRHandler::timeoutMsFor(QSize(16, 16)));
    }
    QTRY_VERIFY(!ocr.isReading());
    QCOMPARE(reading.count(), 2);
    QCOMPARE(reading.at(1).at(0).toBool(), false);
    // The pasted rows were given no completion callback.
    if (!picture.startsWith(u"pasted"))
        QCOMPARE(completions, 1);
    QCOMPARE(notices.count(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty())
        QCOMPARE(notices.at(0).at(0).toString(), notice);
    QCOMPARE(m_store->currentDraft(), draft);
}

// Two pictures pasted one after the other: the reading lasts until the second is in.
void OCRHandlerTest::readingLastsUntilTheLastPicture() {
    OCRHandler& ocr = handler();
    QSignalSpy reading(&ocr, &OCRHandler::readingChanged);
    QList<bool> readingAsTextArrives;
    connect(&ocr, &OCRHandler::textRouted, this, [&] { readingAsTextArrives << ocr.isReading(); });
    // Both go in before the gate opens, so reading starts once and stays on across the first
    // picture's text.
    ocr.process(PictureSource::fromImage(pictureSaying("first", true), "pasteboard"));
    ocr.process(PictureSource::fromImage(pictureSaying("second"), "pasteboard"));
    QCOMPARE(reading.count(), 1);
    m_engine.gate.release();
    QTRY_COMPARE(m_store->currentDraft(), QStringLiteral("first\nsecond"));
    // The sign goes as the last text arrives, not before.
    QCOMPARE(readingAsTextArrives, (QList<bool>{true, false}));
    QVERIFY(!ocr.isReading());
    QCOMPARE(reading.count(), 2);
    QCOMPARE(reading.at(1).at(0).toBool(), false);
}

void OCRHandlerTest::keyReadsTheClipboardOffTheInterfaceThread_data() {
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("status");
    QTest::newRow("a picture") << "picture"
                               << "from the key" << pasted;
    QTest::newRow("text naming a picture file") << "path"
                                                << "named by a path" << pasted;
    QTest::newRow("ordinary text") << "text"
                                   << ""
                                   << "Idle";
    QTest::newRow("an owner that never answers") << "unanswered"
                                                 << ""
                                                 << "Idle";
}

// Ctrl+Meta+V asks the clipboard's owner nothing while the key is handled: it may take seconds to
// answer, or never. What the read brings back decides; without a picture nothing is touched.
void OCRHandlerTest::keyReadsTheClipboardOffTheInterfaceThread() {
    QFETCH(QString, copied);
    QFETCH(QString, draft);
    QFETCH(QString, status);
    if (copied == QLatin1String("path")) {
        const QString path = m_environment->path("shot.png");
        QVERIFY(pictureSaying(draft).save(path));
        m_pasteboard.copyText(path);
    } else if (copied == QLatin1String("picture")) {
        m_pasteboard.copyImage(pictureSaying(draft));
    } else {
        // Text copied over an image, or an owner that never answers, is expected to leave the
        // status Idle and the draft empty although an image was copied.
        m_pasteboard.copyImage(pictureSaying("never read"));
        if (copied == QLatin1String("text"))
            m_pasteboard.copyText("just words");
    }
    // holdReads queues every read until deliverReads(); answering decides whether the owner
    // replies at all.
    m_pasteboard.answering = copied != QLatin1String("unanswered");
    m_pasteboard.holdReads = true;
    // immediateReadCount must keep this value: the key press may only queue a read, never ask the
    // owner on this thread.
    const int asked = m_pasteboard.immediateReadCount();

    handler().pastePictureFromKey();
    QCOMPARE(m_pasteboard.immediateReadCount(), asked);
    QCOMPARE(m_pasteboard.pendingReadCount(), 1);
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));
    // A second press while the read is on its way asks for nothing more.
    handler().pastePictureFromKey();
    QCOMPARE(m_pasteboard.pendingReadCount(), 1);

    // Exactly one queued read is delivered; what it brings decides the status and the draft.
    QCOMPARE(m_pasteboard.deliverReads(), 1);
    QTRY_COMPARE(handler().statusMessage(), status);
    QTRY_COMPARE(m_store->currentDraft(), draft);
    QCOMPARE(m_pasteboard.immediateReadCount(), asked);
}

// Plain text on the clipboard gives the failed status and one critical log line.
void OCRHandlerTest::pasteWithoutPictureFails() {
    m_pasteboard.copyText("just words");
    QTest::ignoreMessage(QtCriticalMsg, "Pasteboard does not contain image or file URL payloads.");
    handler().processPasteboard();
    QTRY_COMPARE(handler().statusMessage(), failed);
}

// The FIFO has no writer, so this test only finishes if the handler never waits on opening it; it
// must fail and leave the draft empty.
void OCRHandlerTest::pastedFifoFailsWithoutHanging() {
    const QString fifo = m_environment->path("pipe.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_pasteboard.copyText(fifo);
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("Unable to open image at %1.").arg(fifo)));
    handler().pastePictureFromKey();
    QTRY_COMPARE(handler().statusMessage(), failed);
    QCOMPARE(m_store->currentDraft(), QString());
}

// Undecodable PNG bytes in a drop fail and leave the busy flag cleared.
void OCRHandlerTest::unreadableDroppedPictureFails() {
    QMimeData drop;
    drop.setData("image/png", "not a picture");
    QTest::ignoreMessage(QtCriticalMsg, "Failed to convert NSImage (drop-image) into CGImage.");
    handler().processDrop(&drop);
    QTRY_COMPARE(handler().statusMessage(), failed);
    QVERIFY(!handler().isProcessing());
}

// The slow first drop keeps isProcessing true, so the second drop is refused with the debug line
// enabled in init(), while a paste is still taken; once the gate opens the refused drop can be
// made again and its text comes last.
void OCRHandlerTest::dropIsIgnoredWhileTheLastOneIsProcessed() {
    QMimeData first;
    first.setImageData(pictureSaying("first drop", true));
    QMimeData second;
    second.setImageData(pictureSaying("second drop"));

    handler().processDrop(&first);
    QVERIFY(handler().isProcessing());
    QTest::ignoreMessage(QtDebugMsg, "OCR already processing, ignoring duplicate drop");
    handler().processDrop(&second);

    // A paste at the same moment is taken.
    m_pasteboard.copyImage(pictureSaying("pasted meanwhile"));
    handler().processPasteboard();

    m_engine.gate.release();
    QTRY_VERIFY(!handler().isProcessing());
    QTRY_COMPARE(m_store->currentDraft(), QStringLiteral("first drop\npasted meanwhile"));

    handler().processDrop(&second);
    QTRY_COMPARE(m_store->currentDraft(), QStringLiteral("first drop\npasted meanwhile\nsecond drop"));
}

// A drop holding only text fails before processDrop returns, so no QTRY is needed and the busy
// flag is already clear.
void OCRHandlerTest::dropWithoutPictureFails() {
    QMimeData text;
    text.setText("words");
    QTest::ignoreMessage(QtCriticalMsg, "No supported NSItemProvider payloads found.");
    handler().processDrop(&text);
    QCOMPARE(handler().statusMessage(), failed);
    QVERIFY(!handler().isProcessing());
}

// A dropped file URL is read after processDrop returns: busy at first, then cleared with the
// failed status once the file turns out to be no picture.
void OCRHandlerTest::dropOfUnreadableFileClearsTheBusyFlag() {
    const QString path = m_environment->path("notes.txt");
    QVERIFY(writeFile(path, "words, not a picture"));
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(path)});
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("Unable to open image at %1.").arg(path)));
    handler().processDrop(&drop);
    QVERIFY(handler().isProcessing());
    QTRY_VERIFY(!handler().isProcessing());
    QCOMPARE(handler().statusMessage(), failed);
}

// A drop with no data changes nothing, not even the status, and starts no recognition.
void OCRHandlerTest::emptyDropDoesNothing() {
    QMimeData nothing;
    handler().processDrop(&nothing);
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));
    QVERIFY(!handler().isRecognitionStarted());
}

// PictureDropTarget must switch on acceptDrops for the editor; offer() hands the filter a drop
// event that starts ignored and returns whether the filter accepted it.
void OCRHandlerTest::editorTakesPictureDropsOnly() {
    QWidget editor;
    auto* target = new PictureDropTarget(editor, handler());
    QVERIFY(editor.acceptDrops());
    const auto offer = [&](QEvent::Type type, const QMimeData& data) {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier, type);
        event.ignore();
        // As the drag-and-drop machinery delivers it to the editor.
        target->eventFilter(&editor, &event);
        return event.isAccepted();
    };

    QMimeData text;
    text.setText("plain words");
    offer(QEvent::Drop, text);
    // Text alone starts nothing.
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));

    QMimeData picture;
    picture.setImageData(pictureSaying("dropped words"));
    offer(QEvent::Drop, picture);
    QTRY_COMPARE(m_store->currentDraft(), QStringLiteral("dropped words"));
}

// Runs the real recogniser on a rendered two-line picture; both lines join the typed draft, each
// on a new line.
void OCRHandlerTest::tesseractReadsTwoLinesIntoTheDraft() {
    useTesseract();
    m_store->setCurrentDraft("Typed first");
    const TextPicture picture{
        {QStringLiteral("Ship the release notes"), QStringLiteral("Review pull requests")}};
    int completions = 0;
    handler().process(PictureSource::fromImage(picture.render(), "pasteboard"), [&] { ++completions; });
    // The engine is real; its time-out is the manual clock's, which stands still.
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 90000);
    QCOMPARE(m_store->currentDraft(),
             QStringLiteral("Typed first\nShip the release notes\nReview pull requests"));
    QCOMPARE(handler().statusMessage(), pasted);
}

// With the overlay hidden, text would go to the clipboard; finding none leaves "kept" on the
// clipboard, the draft empty and no notice.
void OCRHandlerTest::tesseractFindsNothingOnABlankPicture() {
    useTesseract();
    m_overlayVisible = false;
    m_pasteboard.copyText("kept");
    int completions = 0;
    QTest::ignoreMessage(QtCriticalMsg, "OCR failed with error: No text detected in image.");
    handler().process(PictureSource::fromImage(
                          TextPicture{{}, Qt::black, Qt::white, 28, QSize(320, 200)}.render(), "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 90000);
    QCOMPARE(handler().statusMessage(), failed);
    QCOMPARE(m_store->currentDraft(), QString());
    QCOMPARE(m_pasteboard.text(), QStringLiteral("kept"));
    QVERIFY(m_notifier.notices.isEmpty());
}

// A full application object, since onlyEditableFocusedFieldsTakeText and
// editorTakesPictureDropsOnly create widgets.
QTEST_MAIN(OCRHandlerTest)
#include "tst_OCRHandler.moc"
