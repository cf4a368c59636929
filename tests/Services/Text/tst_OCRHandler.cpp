#include "Services/Text/OCRHandler.h"

#include "FakePasteboard.h"
#include "TestEnvironment.h"
#include "TextPicture.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/FocusedTextField.h"
#include "Platform/Notifier.h"
#include "Services/Text/PictureDropTarget.h"
#include "Services/Text/TesseractRecognizer.h"

#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QSemaphore>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What the tests see of the engine, shared with the recognition thread.
struct EngineLog {
    std::atomic<int> created{0};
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
    explicit ScriptedRecognizer(EngineLog& log) : m_log(log) {
        ++m_log.created;
        m_log.thread = QThread::currentThread();
        if (m_log.slowSetUp)
            m_log.setUpGate.acquire();
    }

    RecognitionResult recognize(const QImage& picture, const StopRequested&) override {
        ++m_log.begun;
        if (picture.text(QStringLiteral("slow")) == QLatin1String("yes"))
            m_log.gate.acquire();
        return {picture.text(QStringLiteral("words")).split(QLatin1Char('\n'), Qt::SkipEmptyParts), {}};
    }

private:
    EngineLog& m_log;
};

QImage pictureSaying(const QString& words, bool slow = false) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setText(QStringLiteral("words"), words);
    if (slow)
        picture.setText(QStringLiteral("slow"), QStringLiteral("yes"));
    return picture;
}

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
    void timeOutReportsOnceAndDropsTheLateText();
    void engineSetUpDoesNotCountAgainstThePicture();
    void pictureWithoutTextIsToldOfOnce_data();
    void pictureWithoutTextIsToldOfOnce();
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
    OCRHandler& handler();
    void useTesseract() { m_useTesseract = true; }

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<NoteStore> m_store;
    FakePasteboard m_pasteboard;
    FakeFocusedTextField m_field;
    FakeNotifier m_notifier;
    EngineLog m_engine;
    bool m_overlayVisible = true;
    bool m_useTesseract = false;
    std::unique_ptr<OCRHandler> m_handler;
};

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
    m_handler.reset();
    while (m_engine.gate.available() > 0)
        m_engine.gate.tryAcquire();
    while (m_engine.setUpGate.available() > 0)
        m_engine.setUpGate.tryAcquire();
    m_store.reset();
    m_environment.reset();
}

OCRHandler& OCRHandlerTest::handler() {
    if (!m_handler) {
        RecognitionWorker::RecognizerFactory factory = [] { return std::make_unique<TesseractRecognizer>(); };
        if (!m_useTesseract)
            factory = [this] { return std::make_unique<ScriptedRecognizer>(m_engine); };
        m_handler = std::make_unique<OCRHandler>(
            OCRHandler::Dependencies{*m_store, m_pasteboard, m_field, m_notifier, m_environment->clock(),
                                     [this] { return m_overlayVisible; }, factory});
    }
    return *m_handler;
}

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
    const QList<std::pair<QString, QString>> notices =
        onClipboard.isEmpty()
            ? QList<std::pair<QString, QString>>{}
            : QList<std::pair<QString, QString>>{{"OCR Complete", "Recognized text copied to clipboard."}};
    QCOMPARE(m_notifier.notices, notices);
}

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

void OCRHandlerTest::timeOutReportsOnceAndDropsTheLateText() {
    OCRHandler& ocr = handler();
    QStringList statuses;
    connect(&ocr, &OCRHandler::statusMessageChanged, this,
            [&](const QString& status) { statuses << status; });
    int slowCompletions = 0;
    ocr.process(PictureSource::fromImage(pictureSaying("too late", true), "pasteboard"),
                [&] { ++slowCompletions; });
    // The picture's time runs from when the engine begins on it.
    QTRY_COMPARE(m_engine.begun.load(), 1);
    QCoreApplication::processEvents();

    m_environment->clock().advance(OCRHandler::timeoutMs - 1);
    QCOMPARE(slowCompletions, 0);
    QTest::ignoreMessage(QtCriticalMsg, "OCR timed out after 5.000000s.");
    QTest::ignoreMessage(QtCriticalMsg, "OCR failed with error: OCR request timed out.");
    m_environment->clock().advance(1);
    QCOMPARE(slowCompletions, 1);
    QCOMPARE(statuses, (QStringList{extracting, failed}));

    // The engine ends after all; its text goes nowhere. The next picture's outcome comes after it.
    m_engine.gate.release();
    int nextCompletions = 0;
    ocr.process(PictureSource::fromImage(pictureSaying("on time"), "pasteboard"), [&] { ++nextCompletions; });
    QTRY_COMPARE(nextCompletions, 1);
    QCOMPARE(slowCompletions, 1);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("on time"));
    QCOMPARE(m_pasteboard.text(), QString());
    m_environment->clock().advance(OCRHandler::timeoutMs);
    QCOMPARE(nextCompletions, 1);
    QCOMPARE(statuses, (QStringList{extracting, failed, extracting, pasted}));
}

// Loading and setting up the engine at the first picture can take long on a busy machine; that is
// not the picture's time, which starts when the engine begins on it.
void OCRHandlerTest::engineSetUpDoesNotCountAgainstThePicture() {
    m_engine.slowSetUp = true;
    int completions = 0;
    handler().process(PictureSource::fromImage(pictureSaying("worth the wait"), "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE(m_engine.created.load(), 1);
    m_environment->clock().advance(3 * OCRHandler::timeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(completions, 0);
    QCOMPARE(handler().statusMessage(), extracting);

    m_engine.setUpGate.release();
    QTRY_COMPARE(completions, 1);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("worth the wait"));
    QCOMPARE(handler().statusMessage(), pasted);
}

void OCRHandlerTest::pictureWithoutTextIsToldOfOnce_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QByteArray>("pngData");
    QTest::addColumn<QString>("notice");
    QTest::newRow("no text") << QString() << QByteArray() << QStringLiteral("No text found in the picture");
    QTest::newRow("unreadable picture")
        << QString() << QByteArray("not a picture") << QStringLiteral("The picture could not be read");
}

// A picture that gives nothing to insert says so once; one with text says nothing.
void OCRHandlerTest::pictureWithoutTextIsToldOfOnce() {
    QFETCH(QString, words);
    QFETCH(QByteArray, pngData);
    QFETCH(QString, notice);
    QSignalSpy notices(&handler(), &OCRHandler::recognitionFailed);
    int completions = 0;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(".")));
    handler().process(pngData.isEmpty() ? PictureSource::fromImage(pictureSaying(words), "pasteboard")
                                        : PictureSource::fromData(pngData, "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE(completions, 1);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), notice);
    QCOMPARE(m_store->currentDraft(), QString());

    handler().process(PictureSource::fromImage(pictureSaying("some words"), "pasteboard"),
                      [&] { ++completions; });
    QTRY_COMPARE(completions, 2);
    QCOMPARE(notices.count(), 1);
}

void OCRHandlerTest::keyReadsTheClipboardOffTheInterfaceThread_data() {
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("status");
    QTest::newRow("a picture") << "picture" << "from the key" << pasted;
    QTest::newRow("text naming a picture file") << "path" << "named by a path" << pasted;
    QTest::newRow("ordinary text") << "text" << "" << "Idle";
    QTest::newRow("an owner that never answers") << "unanswered" << "" << "Idle";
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
        m_pasteboard.copyImage(pictureSaying("never read"));
        if (copied == QLatin1String("text"))
            m_pasteboard.copyText("just words");
    }
    m_pasteboard.answering = copied != QLatin1String("unanswered");
    m_pasteboard.holdReads = true;
    const int asked = m_pasteboard.immediateReadCount();

    handler().pastePictureFromKey();
    QCOMPARE(m_pasteboard.immediateReadCount(), asked);
    QCOMPARE(m_pasteboard.pendingReadCount(), 1);
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));
    // A second press while the read is on its way asks for nothing more.
    handler().pastePictureFromKey();
    QCOMPARE(m_pasteboard.pendingReadCount(), 1);

    QCOMPARE(m_pasteboard.deliverReads(), 1);
    QTRY_COMPARE(handler().statusMessage(), status);
    QTRY_COMPARE(m_store->currentDraft(), draft);
    QCOMPARE(m_pasteboard.immediateReadCount(), asked);
}

void OCRHandlerTest::pasteWithoutPictureFails() {
    m_pasteboard.copyText("just words");
    QTest::ignoreMessage(QtCriticalMsg, "Pasteboard does not contain image or file URL payloads.");
    handler().processPasteboard();
    QTRY_COMPARE(handler().statusMessage(), failed);
}

void OCRHandlerTest::pastedFifoFailsWithoutHanging() {
    const QString fifo = m_environment->path("pipe.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_pasteboard.copyText(fifo);
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("Unable to open image at %1.").arg(fifo)));
    handler().pastePictureFromKey();
    QTRY_COMPARE(handler().statusMessage(), failed);
    QCOMPARE(m_store->currentDraft(), QString());
}

void OCRHandlerTest::unreadableDroppedPictureFails() {
    QMimeData drop;
    drop.setData("image/png", "not a picture");
    QTest::ignoreMessage(QtCriticalMsg, "Failed to convert NSImage (drop-image) into CGImage.");
    handler().processDrop(&drop);
    QTRY_COMPARE(handler().statusMessage(), failed);
    QVERIFY(!handler().isProcessing());
}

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

void OCRHandlerTest::dropWithoutPictureFails() {
    QMimeData text;
    text.setText("words");
    QTest::ignoreMessage(QtCriticalMsg, "No supported NSItemProvider payloads found.");
    handler().processDrop(&text);
    QCOMPARE(handler().statusMessage(), failed);
    QVERIFY(!handler().isProcessing());
}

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

void OCRHandlerTest::emptyDropDoesNothing() {
    QMimeData nothing;
    handler().processDrop(&nothing);
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));
    QVERIFY(!handler().isRecognitionStarted());
}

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
    QCOMPARE(handler().statusMessage(), QStringLiteral("Idle"));

    QMimeData picture;
    picture.setImageData(pictureSaying("dropped words"));
    offer(QEvent::Drop, picture);
    QTRY_COMPARE(m_store->currentDraft(), QStringLiteral("dropped words"));
}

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

QTEST_MAIN(OCRHandlerTest)
#include "tst_OCRHandler.moc"
