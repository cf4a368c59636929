#include "LinkedPocketSphinx.h"
#include "TestEnvironment.h"

#include "Services/Voice/AudioFrames.h"
#include "Services/Voice/PocketSphinxRecognizer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The real decoder on speech made by espeak-ng. A synthetic voice is far from what the general
// English model was trained on, so its words are never asserted; a small phrase grammar makes the
// words certain enough to check.
class PocketSphinxRecognizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void grammarPhrasesAreRecognised();
    void generalModelGivesAFinalResult();
    void missingModelIsNotAvailable();
    void preparedDecoderTakesTheFirstRecording();

private:
    // The phrase as espeak-ng says it, at its own rate (22.05 kHz), with a little silence around.
    AudioBuffer speak(const QString& phrase);
    // Feeds a buffer in microphone-sized pieces through the resampler, as the manager does.
    void feed(SpeechRecognizer& recognizer, quint64 recording, const AudioBuffer& buffer);
    QList<QList<QVariant>> waitForFinal(QSignalSpy& results, quint64 recording);

    QTemporaryDir m_dir;
    QString m_grammar;
    std::unique_ptr<TestEnvironment> m_env;
};

void PocketSphinxRecognizerTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        QSKIP("espeak-ng is not installed (scripts/install-deps installs it)");
    if (!PocketSphinxRecognizer({PocketSphinxRecognizer::installedModelDirectory(), {}}, {}).isAvailable())
        QSKIP("the PocketSphinx US English model is not installed");
    m_grammar = m_dir.filePath(QStringLiteral("phrases.jsgf"));
    QVERIFY(writeFile(m_grammar, "#JSGF V1.0;\ngrammar phrases;\n"
                                 "public <phrase> = buy milk and eggs | open the window | call my mother"
                                 " | close the door;\n"));
}

void PocketSphinxRecognizerTest::init() {
    m_env = std::make_unique<TestEnvironment>();
}

void PocketSphinxRecognizerTest::cleanup() {
    m_env.reset();
}

AudioBuffer PocketSphinxRecognizerTest::speak(const QString& phrase) {
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                  QStringLiteral("--stdout"), phrase});
    if (!espeak.waitForFinished(20000))
        return {};
    const QByteArray wav = espeak.readAllStandardOutput();
    // A RIFF file: 16-bit mono samples follow the "data" chunk header.
    const qsizetype data = wav.indexOf("data");
    if (data < 0)
        return {};
    AudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(AudioFormat::SampleFormat::int16);
    const QByteArray silence(format.bytesPerFrame() * format.sampleRate() * 3 / 10, '\0');
    return AudioBuffer{format, silence + wav.mid(data + 8) + silence};
}

void PocketSphinxRecognizerTest::feed(SpeechRecognizer& recognizer, quint64 recording,
                                      const AudioBuffer& buffer) {
    SpeechResampler resampler;
    const qsizetype chunk = qsizetype(AudioInput::maxFramesPerBuffer) * buffer.format.bytesPerFrame();
    for (qsizetype offset = 0; offset < buffer.data.size(); offset += chunk)
        recognizer.appendAudio(recording,
                               resampler.convert(AudioBuffer{buffer.format, buffer.data.mid(offset, chunk)}));
}

QList<QList<QVariant>> PocketSphinxRecognizerTest::waitForFinal(QSignalSpy& results, quint64 recording) {
    const auto hasFinal = [&] {
        for (const QList<QVariant>& result : results) {
            if (result.at(0).toULongLong() == recording && result.at(2).toBool())
                return true;
        }
        return false;
    };
    QList<QList<QVariant>> mine;
    if (!QTest::qWaitFor(hasFinal, 60000))
        return mine;
    for (const QList<QVariant>& result : results) {
        if (result.at(0).toULongLong() == recording)
            mine.append(result);
    }
    return mine;
}

void PocketSphinxRecognizerTest::grammarPhrasesAreRecognised() {
    LinkedPocketSphinx speech({PocketSphinxRecognizer::installedModelDirectory(), m_grammar});
    SpeechRecognizer& recognizer = speech.recognizer;
    QVERIFY(recognizer.isAvailable());
    QVERIFY(!speech.engine->isDecoderLoaded());
    QSignalSpy results(&recognizer, &SpeechRecognizer::resultChanged);
    QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);

    // The library's set-up log would land on stderr; it must stay quiet.
    QTemporaryFile errors;
    QVERIFY(errors.open());
    const int savedStderr = dup(STDERR_FILENO);
    dup2(errors.handle(), STDERR_FILENO);

    const AudioBuffer first = speak(QStringLiteral("buy milk and eggs"));
    QVERIFY(first.frameCount() > 0);
    recognizer.begin(1);
    feed(recognizer, 1, first);
    recognizer.endAudio(1);
    const QList<QList<QVariant>> firstResults = waitForFinal(results, 1);
    QVERIFY(!firstResults.isEmpty());

    // The same decoder takes the next recording.
    const qint64 setup = speech.engine->setupMilliseconds();
    recognizer.begin(2);
    feed(recognizer, 2, speak(QStringLiteral("open the window")));
    recognizer.endAudio(2);
    const QList<QList<QVariant>> secondResults = waitForFinal(results, 2);
    QVERIFY(!secondResults.isEmpty());

    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    QCOMPARE(errors.readAll(), QByteArray());

    QVERIFY(failures.isEmpty());
    QVERIFY(speech.engine->isDecoderLoaded());
    QCOMPARE(speech.engine->setupMilliseconds(), setup);
    QCOMPARE(firstResults.last().at(1).toString(), QStringLiteral("buy milk and eggs"));
    QCOMPARE(secondResults.last().at(1).toString(), QStringLiteral("open the window"));
    // Partial results come as the text changes, never twice the same.
    QVERIFY(firstResults.size() >= 2);
    for (qsizetype i = 1; i + 1 < firstResults.size(); ++i)
        QVERIFY(firstResults.at(i).at(1) != firstResults.at(i - 1).at(1));
    qInfo("decoder set-up with the grammar: %lld ms", setup);
}

void PocketSphinxRecognizerTest::generalModelGivesAFinalResult() {
    LinkedPocketSphinx speech({PocketSphinxRecognizer::installedModelDirectory(), {}});
    SpeechRecognizer& recognizer = speech.recognizer;
    QSignalSpy results(&recognizer, &SpeechRecognizer::resultChanged);
    QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
    recognizer.begin(7);
    feed(recognizer, 7, speak(QStringLiteral("buy milk and eggs")));
    // Audio of a recording that is not open is dropped, and so is a cancelled recording.
    recognizer.appendAudio(8, QVector<qint16>(1600, 1000));
    recognizer.endAudio(7);
    const QList<QList<QVariant>> mine = waitForFinal(results, 7);
    QVERIFY(failures.isEmpty());
    QVERIFY(!mine.isEmpty());
    for (const QList<QVariant>& result : results)
        QCOMPARE(result.at(0).toULongLong(), quint64(7));
    qInfo("decoder set-up with the general model: %lld ms", speech.engine->setupMilliseconds());
}

void PocketSphinxRecognizerTest::missingModelIsNotAvailable() {
    LinkedPocketSphinx speech({m_dir.filePath(QStringLiteral("no-model")), {}});
    SpeechRecognizer& recognizer = speech.recognizer;
    QVERIFY(!recognizer.isAvailable());
    QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
    // Getting ready without a model does nothing and reports nothing; the recording does.
    recognizer.prepare();
    recognizer.begin(3);
    recognizer.appendAudio(3, QVector<qint16>(1600, 0));
    recognizer.endAudio(3);
    QTRY_COMPARE(failures.size(), 1);
    QCOMPARE(failures.first().at(0).toULongLong(), quint64(3));
    QCOMPARE(failures.first().at(1).toString(), QStringLiteral("Speech recognition not available"));
}

// Set up at the key press, before any recording: nothing is published then, and the first
// recording uses that decoder as it is.
void PocketSphinxRecognizerTest::preparedDecoderTakesTheFirstRecording() {
    LinkedPocketSphinx speech({PocketSphinxRecognizer::installedModelDirectory(), m_grammar});
    SpeechRecognizer& recognizer = speech.recognizer;
    QSignalSpy results(&recognizer, &SpeechRecognizer::resultChanged);
    QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
    recognizer.prepare();
    QTRY_VERIFY(speech.engine->isDecoderLoaded());
    const qint64 setup = speech.engine->setupMilliseconds();
    QVERIFY(setup >= 0);
    recognizer.prepare();
    recognizer.begin(1);
    feed(recognizer, 1, speak(QStringLiteral("close the door")));
    recognizer.endAudio(1);
    const QList<QList<QVariant>> mine = waitForFinal(results, 1);
    QVERIFY(!mine.isEmpty());
    QCOMPARE(mine.last().at(1).toString(), QStringLiteral("close the door"));
    QCOMPARE(speech.engine->setupMilliseconds(), setup);
    QVERIFY(failures.isEmpty());
}

QTEST_GUILESS_MAIN(PocketSphinxRecognizerTest)
#include "tst_PocketSphinxRecognizer.moc"
