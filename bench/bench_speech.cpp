// The offline recogniser: how long setting up its decoder takes (paid once, on the first
// dictation), and its real-time factor: decoding time over the length of the speech, for the
// general English model and for a small phrase grammar. The speech is espeak-ng's.
#include "LinkedPocketSphinx.h"
#include "Services/Voice/AudioFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

AudioBuffer speech() {
    static const AudioBuffer buffer = [] {
        QProcess espeak;
        espeak.start(
            QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
             QStringLiteral("--stdout"),
             QStringLiteral("buy milk and eggs, open the window, call my mother and close the door")});
        espeak.waitForFinished(20000);
        const QByteArray wav = espeak.readAllStandardOutput();
        AudioFormat format;
        format.setSampleRate(22050);
        format.setChannelCount(1);
        format.setSampleFormat(AudioFormat::SampleFormat::int16);
        const qsizetype data = wav.indexOf("data");
        return AudioBuffer{format, data < 0 ? QByteArray() : wav.mid(data + 8)};
    }();
    return buffer;
}

QString grammarFile() {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phrases.jsgf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = (buy milk and eggs | open the window"
                   " | call my mother | close the door | and)+;\n");
    return path;
}

// Decodes the speech as one recording; the milliseconds from the first audio to the final result.
double decode(SpeechRecognizer& recognizer, quint64 recording, const QVector<qint16>& samples) {
    QEventLoop loop;
    QObject::connect(&recognizer, &SpeechRecognizer::resultChanged, &loop,
                     [&](quint64 which, const QString&, bool final) {
                         if (which == recording && final)
                             loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    recognizer.begin(recording);
    for (qsizetype offset = 0; offset < samples.size(); offset += 341)
        recognizer.appendAudio(recording, samples.mid(offset, 341));
    recognizer.endAudio(recording);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

QVector<qint16> speechAt16kHz() {
    SpeechResampler resampler;
    return resampler.convert(speech());
}

void BM_DecoderSetup(benchmark::State& state) {
    const bool grammar = state.range(0) == 1;
    const QVector<qint16> silence(1600, 0);
    for (auto _ : state) {
        LinkedPocketSphinx speech(
            {PocketSphinxRecognizer::installedModelDirectory(), grammar ? grammarFile() : QString()});
        SpeechRecognizer& recognizer = speech.recognizer;
        decode(recognizer, 1, silence);
        state.SetIterationTime(double(speech.engine->setupMilliseconds()) / 1000.0);
    }
    state.SetLabel(grammar ? "phrase grammar" : "general English model");
}
BENCHMARK(BM_DecoderSetup)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RealTimeFactor(benchmark::State& state) {
    const bool grammar = state.range(0) == 1;
    const QVector<qint16> samples = speechAt16kHz();
    const double seconds = double(samples.size()) / SpeechRecognizer::sampleRate;
    LinkedPocketSphinx speech(
        {PocketSphinxRecognizer::installedModelDirectory(), grammar ? grammarFile() : QString()});
    SpeechRecognizer& recognizer = speech.recognizer;
    decode(recognizer, 1, QVector<qint16>(1600, 0)); // the decoder is set up outside the timing
    quint64 recording = 2;
    double factor = 0.0;
    for (auto _ : state) {
        const double ms = decode(recognizer, recording++, samples);
        factor = ms / 1000.0 / seconds;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["speech_s"] = seconds;
    state.counters["real_time_factor"] = factor;
    state.SetLabel(grammar ? "phrase grammar" : "general English model");
}
BENCHMARK(BM_RealTimeFactor)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first dictation as the user lives it: the voice key goes down at 0; the recording begins
// `beginAfterMs` later (the panel and the voice page come up, the microphone opens); the user
// speaks after a short pause. Audio arrives at the pace it is spoken, in 20 ms buffers. Reports
// how long after the first spoken sound the first words are published. Arg 1 asks the recogniser
// to get ready at the key press, as the app does; Arg 0 leaves the set-up to the recording.
void BM_FirstWordsOfFirstDictation(benchmark::State& state) {
    const bool preparedAtPress = state.range(0) == 1;
    constexpr int beginAfterMs = 150;
    constexpr int pauseMs = 300;
    constexpr int bufferMs = 20;
    constexpr qsizetype bufferSamples = SpeechRecognizer::sampleRate * bufferMs / 1000;
    const QVector<qint16> speechSamples = speechAt16kHz();
    QVector<qint16> samples(SpeechRecognizer::sampleRate * pauseMs / 1000, 0);
    samples += speechSamples;
    double firstWordsMs = 0.0;
    double setupMs = 0.0;
    for (auto _ : state) {
        LinkedPocketSphinx speech({PocketSphinxRecognizer::installedModelDirectory(), QString()});
        SpeechRecognizer& recognizer = speech.recognizer;
        QElapsedTimer sincePress;
        sincePress.start();
        if (preparedAtPress)
            recognizer.prepare();
        QEventLoop loop;
        double firstWordsAt = -1.0;
        QObject::connect(&recognizer, &SpeechRecognizer::resultChanged, &loop,
                         [&](quint64, const QString& text, bool) {
                             if (firstWordsAt < 0 && !text.isEmpty()) {
                                 firstWordsAt = double(sincePress.nsecsElapsed()) / 1e6;
                                 loop.quit();
                             }
                         });
        qsizetype offset = 0;
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, &loop, [&] {
            // Everything spoken up to now, as the microphone hands it over.
            const qsizetype due = std::min<qsizetype>(
                samples.size(), (sincePress.elapsed() - beginAfterMs) * SpeechRecognizer::sampleRate / 1000);
            for (; offset + bufferSamples <= due; offset += bufferSamples)
                recognizer.appendAudio(1, samples.mid(offset, bufferSamples));
            if (offset + bufferSamples > samples.size())
                recognizer.endAudio(1);
        });
        QTimer::singleShot(beginAfterMs, &loop, [&] {
            recognizer.begin(1);
            feeder.start(bufferMs);
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        feeder.stop();
        firstWordsMs = firstWordsAt - beginAfterMs - pauseMs;
        setupMs = double(speech.engine->setupMilliseconds());
        state.SetIterationTime(std::max(0.0, firstWordsMs) / 1000.0);
    }
    state.counters["first_words_after_speaking_ms"] = firstWordsMs;
    state.counters["decoder_setup_ms"] = setupMs;
    state.SetLabel(preparedAtPress ? "set up from the key press" : "set up when the recording begins");
}
BENCHMARK(BM_FirstWordsOfFirstDictation)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
