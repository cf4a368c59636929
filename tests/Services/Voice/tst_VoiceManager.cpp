/*
 * Tests VoiceManager against a fake microphone, a fake recognizer and a fake permission gate, with
 * a test clock whose advance() fires the manager's timers, and also checks AudioFrames::level and
 * SpeechResampler on synthetic buffers. A recording goes through these steps: startRecording
 * checks both permissions, prompting when a status is not determined. It then begins a recognizer
 * session and starts the microphone under the same id. The manager counts as recording only once
 * the microphone confirms. Results and failures carry that id, and only the latest recording's
 * count. finishRecordingInBackground ends the audio after endAudioDelayMs, then tears down after
 * teardownDelayMs and calls its callback once.
 */
#include "FakeVoice.h"
#include "TestEnvironment.h"

#include "Services/Voice/AudioFrames.h"
#include "Services/Voice/VoiceManager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// Lets a QTest data column hold the sample format, as resamplingKeepsTheSpeechBand_data does.
Q_DECLARE_METATYPE(AudioFormat::SampleFormat)

using Permission = PermissionGate::Permission;
using Status = PermissionGate::Status;

namespace {

// Defaults to 48 kHz mono float32, the format the level and audio tests push through the fake
// microphone.
AudioFormat floatFormat(int rate = 48000, int channels = 1) {
    AudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(AudioFormat::SampleFormat::float32);
    return format;
}

// Copies the floats' raw bytes, 4 per sample, so 1024 samples make 4096 bytes of one-channel audio
// at the given rate.
AudioBuffer floatBuffer(const QVector<float>& samples, int rate = 48000) {
    return AudioBuffer{floatFormat(rate), QByteArray(reinterpret_cast<const char*>(samples.constData()),
                                                     samples.size() * qsizetype(sizeof(float)))};
}

// 1024 frames: a quarter of them at ±peak, the rest silent.
QVector<float> quietSamples(float peak) {
    // Only every fourth sample is non-zero, so the RMS is peak times the square root of 256/1024,
    // that is peak / 2: 0.05 for a peak of 0.1.
    QVector<float> samples(1024, 0.0f);
    for (int i = 0; i < 256; ++i)
        samples[i * 4] = (i % 2) ? peak : -peak;
    return samples;
}

} // namespace

// Each test gets new fakes and a new manager, so counters such as starts, prepared and requests
// always begin empty.
class VoiceManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void levelOfABuffer_data();
    void levelOfABuffer();
    void resamplingKeepsTheSpeechBand_data();
    void resamplingKeepsTheSpeechBand();

    void keyPressGetsTheRecognizerReadyAndNothingElse();
    void startShowsHoldToSpeakUntilWordsCome();
    void startWhileRecordingTearsTheOldOneDown();
    void refusedPermissions_data();
    void refusedPermissions();
    void promptGrantedStartsTheMicrophone();
    void missingModelIsReported();
    void microphoneThatCannotOpenIsReported();
    void recognizerErrorsAreShownAndRecordingGoesOn();
    void resultsOfAnEarlierRecordingAreDropped();
    void lateResultsOfTheLastRecordingStillCount();
    void levelFollowsTheMicrophone();
    void audioReachesTheRecognizer();

    void finishingHandsOverTheFinalTranscript_data();
    void finishingHandsOverTheFinalTranscript();
    void stopWhilePermissionIsAskedKeepsTheMicrophoneOff();
    void finishWhileStartingKeepsTheMicrophoneOff();
    void stopDuringFinishingEndsItAtOnce();

private:
    void startAndConfirm();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeAudioInput> m_input;
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    std::unique_ptr<FakePermissionGate> m_gate;
    // Built last because its constructor takes references to the fakes and to the environment's
    // clock.
    std::unique_ptr<VoiceManager> m_voice;
};

void VoiceManagerTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_input = std::make_unique<FakeAudioInput>();
    m_recognizer = std::make_unique<FakeSpeechRecognizer>();
    m_gate = std::make_unique<FakePermissionGate>();
    m_voice = std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_gate, m_env->clock());
}

// The manager goes first, while the fakes and the clock it refers to still exist.
void VoiceManagerTest::cleanup() {
    m_voice.reset();
    m_gate.reset();
    m_recognizer.reset();
    m_input.reset();
    m_env.reset();
}

// isRecording is true only after the fake input confirms the start, not right after
// startRecording.
void VoiceManagerTest::startAndConfirm() {
    m_voice->startRecording();
    m_input->confirmStart();
    QVERIFY(m_voice->isRecording());
}

void VoiceManagerTest::levelOfABuffer_data() {
    QTest::addColumn<QVector<float>>("samples");
    QTest::addColumn<double>("expected"); // -1: no level

    QTest::newRow("silence") << QVector<float>(1024, 0.0f) << 0.0;
    QVector<float> full(1024);
    for (int i = 0; i < full.size(); ++i)
        full[i] = (i % 2) ? 1.0f : -1.0f;
    // Alternating ±1 gives an RMS of exactly 1, the top of the scale.
    QTest::newRow("every sample at plus or minus one") << full << 1.0;
    QTest::newRow("RMS 0.05, peak 0.1") << quietSamples(0.1f) << 0.56;
    // A buffer with no frames must give no level at all, rather than 0 or NaN.
    QTest::newRow("empty buffer") << QVector<float>() << -1.0;
}

void VoiceManagerTest::levelOfABuffer() {
    QFETCH(QVector<float>, samples);
    QFETCH(double, expected);
    // An empty optional stands for "no level"; the NaN check guards against a division by a zero
    // frame count.
    const std::optional<double> level = AudioFrames::level(floatBuffer(samples));
    if (expected < 0) {
        QVERIFY(!level);
        return;
    }
    QVERIFY(level);
    QVERIFY(!std::isnan(*level));
    QVERIFY2(std::abs(*level - expected) < 1e-4, qPrintable(QString::number(*level)));
}

void VoiceManagerTest::resamplingKeepsTheSpeechBand_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<AudioFormat::SampleFormat>("sampleFormat");
    // One row per branch of the sample writer below, plus a stereo row and rates that do not
    // divide evenly into 1024-frame buffers.
    QTest::newRow("48 kHz stereo 16-bit") << 48000 << 2 << AudioFormat::SampleFormat::int16;
    QTest::newRow("44.1 kHz mono float") << 44100 << 1 << AudioFormat::SampleFormat::float32;
    QTest::newRow("16 kHz mono 32-bit") << 16000 << 1 << AudioFormat::SampleFormat::int32;
    QTest::newRow("22.05 kHz mono 8-bit") << 22050 << 1 << AudioFormat::SampleFormat::uint8;
}

void VoiceManagerTest::resamplingKeepsTheSpeechBand() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(AudioFormat::SampleFormat, sampleFormat);
    AudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);

    // One second of a 300 Hz tone at half scale, in buffers of 1024 frames.
    SpeechResampler resampler;
    QVector<qint16> output;
    // One second of input: as many frames as the sample rate.
    const int frames = rate;
    for (int start = 0; start < frames; start += 1024) {
        // The last buffer is shorter. At 44.1 kHz, 43 full buffers make 44032 frames, leaving 68.
        const int count = std::min(1024, frames - start);
        QByteArray bytes(count * format.bytesPerFrame(), Qt::Uninitialized);
        for (int i = 0; i < count; ++i) {
            // A 300 Hz tone at half scale, with the phase taken from the absolute frame index so
            // that it runs on smoothly across buffers.
            const double value = 0.5 * std::sin(2 * M_PI * 300.0 * (start + i) / rate);
            for (int c = 0; c < channels; ++c) {
                // Samples are interleaved: channel c of frame i sits at (i * channels + c) sample
                // widths from the start.
                char* at = bytes.data() + (i * channels + c) * format.bytesPerSample();
                switch (sampleFormat) {
                case AudioFormat::SampleFormat::uint8:
                    *reinterpret_cast<quint8*>(at) = quint8(std::lround(128 + value * 127));
                    break;
                case AudioFormat::SampleFormat::int16:
                    *reinterpret_cast<qint16*>(at) = qint16(std::lround(value * 32767));
                    break;
                case AudioFormat::SampleFormat::int32:
                    *reinterpret_cast<qint32*>(at) = qint32(std::lround(value * 2147483647.0));
                    break;
                // Only float32 reaches this branch among the rows above.
                default:
                    *reinterpret_cast<float*>(at) = float(value);
                    break;
                }
            }
        }
        output += resampler.convert(AudioBuffer{format, bytes});
    }
    // One second in must give one second at the output rate, give or take one sample of rounding
    // across buffers.
    QVERIFY2(std::abs(output.size() - SpeechResampler::outputRate) <= 1,
             qPrintable(QString::number(output.size())));
    qint16 peak = 0;
    for (qint16 sample : output)
        peak = std::max<qint16>(peak, qint16(std::abs(sample)));
    // Half scale in 16 bits is about 16384. The peak must stay near it in every format, so the 300
    // Hz tone is neither cut nor boosted.
    QVERIFY2(peak > 15000 && peak < 17000, qPrintable(QString::number(peak)));
}

// prepare only warms the recognizer: no session begins, no microphone opens and the status text
// does not change.
void VoiceManagerTest::keyPressGetsTheRecognizerReadyAndNothingElse() {
    QSignalSpy statuses(m_voice.get(), &VoiceManager::statusTextChanged);
    m_voice->prepare();
    QCOMPARE(m_recognizer->prepared, 1);
    QVERIFY(m_recognizer->begun.isEmpty());
    QVERIFY(m_input->starts.isEmpty());
    QVERIFY(!m_voice->isStarting());
    QVERIFY(statuses.isEmpty());
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);
}

void VoiceManagerTest::startShowsHoldToSpeakUntilWordsCome() {
    QSignalSpy statuses(m_voice.get(), &VoiceManager::statusTextChanged);
    m_voice->startRecording();
    // The first status emitted is listening, but by the time startRecording returns the status
    // already reads holdToSpeak.
    QCOMPARE(statuses.first().first().toString(), VoiceManager::listening);
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);
    QVERIFY(!m_voice->isRecording());
    QVERIFY(m_voice->isStarting());
    QCOMPARE(m_input->starts.size(), 1);
    // The recognizer session and the microphone start share the same recording id.
    QCOMPARE(m_recognizer->begun, m_input->starts);

    m_input->confirmStart();
    QVERIFY(m_voice->isRecording());
    QVERIFY(!m_voice->isStarting());
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);

    const quint64 recording = m_input->starts.last();
    // An empty result is not yet words, so the status stays holdToSpeak.
    m_recognizer->result(recording, QString());
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);
    m_recognizer->result(recording, QStringLiteral("buy milk"));
    // The transcript is shown with a capital first letter; the next result also turns the lone
    // word "i" into "I".
    QCOMPARE(m_voice->transcribedText(), QStringLiteral("Buy milk"));
    QCOMPARE(m_voice->statusText(), VoiceManager::releaseToFinish);
    // Each result replaces the transcript; an empty one empties it and leaves the status.
    m_recognizer->result(recording, QStringLiteral("buy milk and i think eggs"));
    QCOMPARE(m_voice->transcribedText(), QStringLiteral("Buy milk and I think eggs"));
    m_recognizer->result(recording, QString());
    QCOMPARE(m_voice->transcribedText(), QString());
    QCOMPARE(m_voice->statusText(), VoiceManager::releaseToFinish);
}

// A second start cancels the first recognizer session, stops the microphone once, clears the
// transcript and starts under a new id.
void VoiceManagerTest::startWhileRecordingTearsTheOldOneDown() {
    startAndConfirm();
    const quint64 first = m_input->starts.last();
    m_recognizer->result(first, QStringLiteral("hello"));
    m_voice->startRecording();
    QVERIFY(m_recognizer->cancelled.contains(first));
    QCOMPARE(m_input->stops, 1);
    QCOMPARE(m_voice->transcribedText(), QString());
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);
    QCOMPARE(m_input->starts.size(), 2);
    QVERIFY(m_input->starts.last() != first);
}

void VoiceManagerTest::refusedPermissions_data() {
    QTest::addColumn<Status>("speech");
    QTest::addColumn<Status>("microphone");
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");

    const QString speechError = VoiceManager::enableSpeechRecognition;
    const QString micError = VoiceManager::enableMicrophone;
    QTest::newRow("speech denied") << Status::denied << Status::authorized << false << speechError
                                   << VoiceManager::speechNotAuthorized;
    // Speech is refused first, so the microphone is never asked about even though its status is
    // not determined; that is why prompted is false here.
    QTest::newRow("speech restricted") << Status::restricted << Status::notDetermined << false << speechError
                                       << VoiceManager::speechNotAuthorized;
    QTest::newRow("speech refused at the prompt") << Status::notDetermined << Status::authorized << true
                                                  << speechError << VoiceManager::speechNotAuthorized;
    QTest::newRow("microphone denied")
        << Status::authorized << Status::denied << false << micError << VoiceManager::micNotAuthorized;
    QTest::newRow("microphone restricted")
        << Status::authorized << Status::restricted << false << micError << VoiceManager::micNotAuthorized;
    QTest::newRow("microphone refused at the prompt")
        << Status::authorized << Status::notDetermined << true << micError << VoiceManager::micNotAuthorized;
}

// The fake gate prompts only for a not-determined status; answer(false) stands for the user's
// refusal.
void VoiceManagerTest::refusedPermissions() {
    QFETCH(Status, speech);
    QFETCH(Status, microphone);
    QFETCH(bool, prompted);
    QFETCH(QString, error);
    QFETCH(QString, status);
    m_gate->statuses[Permission::speechRecognition] = speech;
    m_gate->statuses[Permission::microphone] = microphone;

    m_voice->startRecording();
    QCOMPARE(m_gate->hasPendingRequest(), prompted);
    if (prompted)
        m_gate->answer(false);
    QCOMPARE(m_voice->error(), error);
    QCOMPARE(m_voice->statusText(), status);
    QVERIFY(!m_voice->isRecording());
    QVERIFY(!m_voice->isStarting());
    QVERIFY(m_input->starts.isEmpty());

    // Later starts do not ask again and say the same at once.
    const int requests = m_gate->requests.size();
    m_voice->startRecording();
    QCOMPARE(m_gate->requests.size(), requests);
    QCOMPARE(m_voice->error(), error);
    QCOMPARE(m_voice->statusText(), status);
    QVERIFY(m_input->starts.isEmpty());
}

// Speech is asked before the microphone. The microphone opens only after the second yes, and the
// status shows listening while the prompts are open.
void VoiceManagerTest::promptGrantedStartsTheMicrophone() {
    m_gate->statuses[Permission::speechRecognition] = Status::notDetermined;
    m_gate->statuses[Permission::microphone] = Status::notDetermined;
    m_voice->startRecording();
    QCOMPARE(m_voice->statusText(), VoiceManager::listening);
    QVERIFY(m_input->starts.isEmpty());
    m_gate->answer(true);
    QVERIFY(m_input->starts.isEmpty());
    m_gate->answer(true);
    QCOMPARE(m_input->starts.size(), 1);
    QCOMPARE(m_gate->requests, (QList<Permission>{Permission::speechRecognition, Permission::microphone}));
    m_input->confirmStart();
    QVERIFY(m_voice->isRecording());
}

// Without a model nothing is opened, and the status stays listening instead of switching to
// holdToSpeak.
void VoiceManagerTest::missingModelIsReported() {
    m_recognizer->available = false;
    m_voice->startRecording();
    QCOMPARE(m_voice->error(), VoiceManager::recognitionNotAvailable);
    QCOMPARE(m_voice->statusText(), VoiceManager::listening);
    QVERIFY(!m_voice->isRecording());
    QVERIFY(!m_voice->isStarting());
    QVERIFY(m_input->starts.isEmpty());
}

void VoiceManagerTest::microphoneThatCannotOpenIsReported() {
    m_voice->startRecording();
    m_input->failStart(QStringLiteral("No microphone was found."));
    // The device's message is shown after the prefix "Audio engine error: ".
    QCOMPARE(m_voice->error(), QStringLiteral("Audio engine error: No microphone was found."));
    QCOMPARE(m_voice->statusText(), VoiceManager::holdToSpeak);
    QVERIFY(!m_voice->isRecording());
    QVERIFY(!m_voice->isStarting());
    // The next stop or start clears what the failed start left.
    m_voice->stopRecording();
    QCOMPARE(m_voice->error(), QString());
    QVERIFY(!m_input->isOpen());
}

// A recognizer failure is shown, but the recording and the microphone carry on.
void VoiceManagerTest::recognizerErrorsAreShownAndRecordingGoesOn() {
    startAndConfirm();
    m_recognizer->fail(m_input->starts.last(), VoiceManager::recognitionNotAvailable);
    QCOMPARE(m_voice->error(), VoiceManager::recognitionNotAvailable);
    QVERIFY(m_voice->isRecording());
    QVERIFY(m_input->isOpen());
}

// After a new start, both the words and the failure under the old id are ignored.
void VoiceManagerTest::resultsOfAnEarlierRecordingAreDropped() {
    startAndConfirm();
    const quint64 first = m_input->starts.last();
    m_voice->startRecording();
    m_input->confirmStart();
    m_recognizer->result(first, QStringLiteral("stale words"));
    m_recognizer->fail(first, QStringLiteral("stale failure"));
    QCOMPARE(m_voice->transcribedText(), QString());
    QCOMPARE(m_voice->error(), QString());
}

// Stopping does not end the last recording's session: its late results still reach the transcript
// until the next start clears it.
void VoiceManagerTest::lateResultsOfTheLastRecordingStillCount() {
    startAndConfirm();
    const quint64 recording = m_input->starts.last();
    m_voice->stopRecording();
    m_recognizer->result(recording, QStringLiteral("late words"));
    QCOMPARE(m_voice->transcribedText(), QStringLiteral("Late words"));
    m_voice->startRecording();
    QCOMPARE(m_voice->transcribedText(), QString());
}

void VoiceManagerTest::levelFollowsTheMicrophone() {
    startAndConfirm();
    m_input->push(floatBuffer(quietSamples(0.1f)));
    // QTRY because the level may arrive through the event loop. A peak of 0.1 (RMS 0.05) is shown
    // as 0.56.
    QTRY_VERIFY(std::abs(m_voice->audioLevel() - 0.56) < 1e-4);
    // A buffer without frames leaves the level alone.
    QSignalSpy levels(m_voice.get(), &VoiceManager::audioLevelChanged);
    m_input->push(floatBuffer({}));
    QCoreApplication::processEvents();
    QVERIFY(levels.isEmpty());
    QVERIFY(!std::isnan(m_voice->audioLevel()));
    m_voice->stopRecording();
    // Stopping resets the level to 0.
    QCOMPARE(m_voice->audioLevel(), 0.0);
}

void VoiceManagerTest::audioReachesTheRecognizer() {
    startAndConfirm();
    // 960 frames at 48 kHz come out as 320 samples, a third as many. A constant 0.25 stays 0.25
    // and becomes round(8191.75) = 8192.
    m_input->push(floatBuffer(QVector<float>(960, 0.25f), 48000));
    QCOMPARE(m_recognizer->audio.size(), 320);
    QCOMPARE(m_recognizer->audio.first(), qint16(std::lround(0.25 * 32767)));
}

void VoiceManagerTest::finishingHandsOverTheFinalTranscript_data() {
    QTest::addColumn<QString>("partial");
    QTest::addColumn<QString>("lateResult"); // arrives after the audio ended
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("expected");

    // An empty late result means none is sent. The "\x01" marker stands for a late result with
    // empty text.
    QTest::newRow("same as inserted") << "buy milk" << QString() << false << QString();
    QTest::newRow("longer final") << "buy milk"
                                  << "buy milk and eggs" << true << "Buy milk and eggs";
    // A final result that is empty is not handed over; neither is one equal to the text already
    // inserted.
    QTest::newRow("empty final") << "buy milk"
                                 << "\x01" << false << QString();
}

void VoiceManagerTest::finishingHandsOverTheFinalTranscript() {
    QFETCH(QString, partial);
    QFETCH(QString, lateResult);
    QFETCH(bool, handedOver);
    QFETCH(QString, expected);

    startAndConfirm();
    const quint64 recording = m_input->starts.last();
    m_recognizer->result(recording, partial);
    const QString inserted = m_voice->transcribedText();

    int calls = 0;
    std::optional<QString> received;
    // The callback gets the final transcript only when it differs from inserted; otherwise it gets
    // an empty optional.
    m_voice->finishRecordingInBackground(inserted, [&](const std::optional<QString>& final) {
        ++calls;
        received = final;
    });
    QVERIFY(m_voice->isFinishing());
    // The audio ends exactly endAudioDelayMs after the finish began, not a millisecond sooner.
    m_env->clock().advance(VoiceManager::endAudioDelayMs - 1);
    QVERIFY(m_recognizer->ended.isEmpty());
    m_env->clock().advance(1);
    QCOMPARE(m_recognizer->ended, QList<quint64>{recording});
    // The recording stays open after its audio ends, so a late result can still come in before
    // teardown.
    QVERIFY(m_voice->isRecording());
    if (lateResult == QLatin1String("\x01"))
        m_recognizer->result(recording, QString(), true);
    else if (!lateResult.isEmpty())
        m_recognizer->result(recording, lateResult, true);
    // Teardown calls the callback once and resets everything. The status goes back to listening
    // and the microphone closes.
    m_env->clock().advance(VoiceManager::teardownDelayMs);

    QCOMPARE(calls, 1);
    QCOMPARE(received.has_value(), handedOver);
    if (handedOver)
        QCOMPARE(*received, expected);
    QVERIFY(!m_voice->isRecording());
    QVERIFY(!m_voice->isFinishing());
    QCOMPARE(m_voice->audioLevel(), 0.0);
    QCOMPARE(m_voice->statusText(), VoiceManager::listening);
    QCOMPARE(m_voice->transcribedText(), QString());
    QVERIFY(!m_input->isOpen());
}

// A release while the permission prompt is open ends the start; a yes that comes afterwards opens
// nothing.
void VoiceManagerTest::stopWhilePermissionIsAskedKeepsTheMicrophoneOff() {
    m_gate->statuses[Permission::microphone] = Status::notDetermined;
    m_voice->startRecording();
    QVERIFY(m_voice->isStarting());
    m_voice->stopRecording();
    QVERIFY(!m_voice->isStarting());
    // The user says yes after the key was let go: nothing is opened.
    m_gate->answer(true);
    QVERIFY(m_input->starts.isEmpty());
    QVERIFY(!m_voice->isRecording());
}

// Finishing before the microphone confirmed closes it at once. The callback gets an empty
// optional, once, after both delays.
void VoiceManagerTest::finishWhileStartingKeepsTheMicrophoneOff() {
    m_voice->startRecording();
    QVERIFY(m_voice->isStarting());
    int calls = 0;
    m_voice->finishRecordingInBackground(QStringLiteral("x"), [&](const std::optional<QString>& final) {
        ++calls;
        QVERIFY(!final);
    });
    QVERIFY(!m_input->isOpen());
    // The device's late "started" is ignored.
    m_input->confirmStart();
    QVERIFY(!m_voice->isRecording());
    m_env->clock().advance(VoiceManager::endAudioDelayMs + VoiceManager::teardownDelayMs);
    QCOMPARE(calls, 1);
    QVERIFY(!m_voice->isFinishing());
}

// A stop during finishing calls the callback at once with an empty optional, closes the microphone
// and cancels both timers.
void VoiceManagerTest::stopDuringFinishingEndsItAtOnce() {
    startAndConfirm();
    m_recognizer->result(m_input->starts.last(), QStringLiteral("hello"));
    int calls = 0;
    m_voice->finishRecordingInBackground(QStringLiteral("Hello"), [&](const std::optional<QString>& final) {
        ++calls;
        QVERIFY(!final);
    });
    m_voice->stopRecording();
    QCOMPARE(calls, 1);
    QVERIFY(!m_voice->isFinishing());
    QVERIFY(!m_input->isOpen());
    QCOMPARE(m_env->clock().activeTimerCount(), 0);
}

// A QCoreApplication is enough, since nothing here draws.
QTEST_GUILESS_MAIN(VoiceManagerTest)
#include "tst_VoiceManager.moc"
