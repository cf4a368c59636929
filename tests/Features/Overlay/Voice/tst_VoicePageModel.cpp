/*
 * Checks VoicePageModel, the state the dictation page reads, without any widget. init builds the
 * fakes, a VoiceManager over them and the environment's clock, and then a model over that manager.
 * Each test drives the manager and the fakes, then reads the model's recording flag, level,
 * status, error and resting state, with signal spies confirming that the changes were announced.
 */
#include "FakeVoice.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Voice/VoicePageModel.h"
#include "Platform/AudioInput.h"
#include "Services/Voice/VoiceManager.h"

#include <QSignalSpy>
#include <QTest>

// The dictation page's state, driven without a screen through a VoiceManager over fakes.
class VoicePageModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_input = std::make_unique<FakeAudioInput>();
        m_recognizer = std::make_unique<FakeSpeechRecognizer>();
        m_gate = std::make_unique<FakePermissionGate>();
        m_voice = std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_gate, m_env->clock());
        // The model is built last, over the manager; cleanup removes it first so it never outlives
        // the manager.
        m_model = std::make_unique<VoicePageModel>(*m_voice);
    }
    void cleanup() {
        m_model.reset();
        m_voice.reset();
        m_gate.reset();
        m_recognizer.reset();
        m_input.reset();
        m_env.reset();
    }

    void followsRecordingAndTheLevel() {
        QSignalSpy recording(m_model.get(), &VoicePageModel::recordingChanged);
        QSignalSpy level(m_model.get(), &VoicePageModel::levelChanged);
        QVERIFY(!m_model->isRecording());
        QCOMPARE(m_model->status(), VoiceManager::holdToSpeak);
        // Not recording is not the same as resting; resting comes only with a failure or a
        // refusal, as the later tests show.
        QVERIFY(!m_model->isResting());

        m_voice->startRecording();
        m_input->confirmStart();
        QVERIFY(m_model->isRecording());
        // Exactly one recordingChanged for the start request and its confirmation together.
        QCOMPARE(recording.size(), 1);
        // 1024 float samples, zero except every fourth, which alternate between +0.1 and -0.1: 256
        // non-zero samples in 4096 bytes, sent as one 48 kHz mono float32 buffer.
        QVector<float> samples(1024, 0.0f);
        for (int i = 0; i < 256; ++i)
            samples[i * 4] = (i % 2) ? 0.1f : -0.1f;
        AudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(1);
        format.setSampleFormat(AudioFormat::SampleFormat::float32);
        m_input->push(AudioBuffer{format, QByteArray(reinterpret_cast<const char*>(samples.constData()),
                                                     samples.size() * qsizetype(sizeof(float)))});
        // QTRY_VERIFY lets the level arrive through the event loop; the last levelChanged must
        // carry the value the model now reports.
        QTRY_VERIFY(m_model->level() > 0.0);
        QVERIFY(!level.isEmpty());
        QCOMPARE(level.last().first().toDouble(), m_model->level());

        m_voice->stopRecording();
        QVERIFY(!m_model->isRecording());
        // Stopping sets the level back to exactly zero and gives the second recordingChanged.
        QCOMPARE(m_model->level(), 0.0);
        QCOMPARE(recording.size(), 2);
    }

    // Without a working microphone there is nothing to hold the key for: the orb rests and the
    // status line says so instead of inviting the user to speak. A microphone's failure is told
    // as a title (what is wrong) over what to do; another failure keeps the service's words.
    void aFailureRestsAndSaysWhatToDo_data() {
        QTest::addColumn<QString>("microphone"); // the audio input's failure, or empty
        QTest::addColumn<QString>("recognizer"); // the recogniser's failure, or empty
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        // With no microphone, the page shows its own title and advice in place of the input's
        // message.
        QTest::newRow("no microphone") << QString::fromUtf16(AudioInput::noMicrophone) << QString()
                                       << QString::fromUtf16(VoicePageModel::noMicrophoneTitle)
                                       << QString::fromUtf16(VoicePageModel::noMicrophoneAdvice);
        // Any other microphone message is kept and followed by a space and the general advice:
        // "The microphone could not be opened. " plus microphoneFailedAdvice.
        QTest::newRow("a microphone that does not open")
            << QStringLiteral("The microphone could not be opened.") << QString()
            << QString::fromUtf16(VoicePageModel::microphoneFailedTitle)
            << QStringLiteral("The microphone could not be opened. ") +
                   QString::fromUtf16(VoicePageModel::microphoneFailedAdvice);
        // A recogniser failure gets the unavailable status and keeps the service's words unchanged
        // as the error.
        QTest::newRow("the recogniser") << QString() << QStringLiteral("The speech model could not be read.")
                                        << QString::fromUtf16(VoicePageModel::unavailableStatus)
                                        << QStringLiteral("The speech model could not be read.");
    }
    void aFailureRestsAndSaysWhatToDo() {
        QFETCH(QString, microphone);
        QFETCH(QString, recognizer);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QSignalSpy errors(m_model.get(), &VoicePageModel::errorChanged);
        QSignalSpy statuses(m_model.get(), &VoicePageModel::statusChanged);
        m_voice->startRecording();
        if (!microphone.isEmpty())
            m_input->failStart(microphone);
        else
            m_recognizer->fail(m_recognizer->begun.last(), recognizer);
        QVERIFY(m_model->isResting());
        QCOMPARE(m_model->status(), status);
        QCOMPARE(m_model->error(), error);
        // Whatever the source, the audio engine's error prefix never reaches the text the page
        // shows.
        QVERIFY(!m_model->error().contains(VoiceManager::audioEngineErrorPrefix));
        QVERIFY(!errors.isEmpty());
        QVERIFY(!statuses.isEmpty());
    }

    // A status of its own (the microphone refused) is shown as it is, beside the error.
    void aRefusedMicrophoneShowsItsStatus() {
        // Denied before recording starts; no fake needs to fail, because the refusal alone rests
        // the model.
        m_gate->statuses[PermissionGate::Permission::microphone] = PermissionGate::Status::denied;
        m_voice->startRecording();
        QCOMPARE(m_model->status(), VoiceManager::micNotAuthorized);
        QCOMPARE(m_model->error(), VoiceManager::enableMicrophone);
        QVERIFY(m_model->isResting());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeAudioInput> m_input;
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    std::unique_ptr<FakePermissionGate> m_gate;
    std::unique_ptr<VoiceManager> m_voice;
    std::unique_ptr<VoicePageModel> m_model;
};

QTEST_GUILESS_MAIN(VoicePageModelTest)
#include "tst_VoicePageModel.moc"
