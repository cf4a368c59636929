#include "FakeVoice.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Voice/VoicePageModel.h"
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
        QVERIFY(!m_model->isResting());

        m_voice->startRecording();
        m_input->confirmStart();
        QVERIFY(m_model->isRecording());
        QCOMPARE(recording.size(), 1);
        QVector<float> samples(1024, 0.0f);
        for (int i = 0; i < 256; ++i)
            samples[i * 4] = (i % 2) ? 0.1f : -0.1f;
        AudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(1);
        format.setSampleFormat(AudioFormat::SampleFormat::float32);
        m_input->push(AudioBuffer{format, QByteArray(reinterpret_cast<const char*>(samples.constData()),
                                                     samples.size() * qsizetype(sizeof(float)))});
        QTRY_VERIFY(m_model->level() > 0.0);
        QVERIFY(!level.isEmpty());
        QCOMPARE(level.last().first().toDouble(), m_model->level());

        m_voice->stopRecording();
        QVERIFY(!m_model->isRecording());
        QCOMPARE(m_model->level(), 0.0);
        QCOMPARE(recording.size(), 2);
    }

    // Without a microphone there is nothing to hold the key for: the orb rests and the status line
    // says dictation is unavailable instead of inviting the user to speak; the error says why.
    void aFailedMicrophoneRestsAndInvitesNothing() {
        QSignalSpy error(m_model.get(), &VoicePageModel::errorChanged);
        QSignalSpy status(m_model.get(), &VoicePageModel::statusChanged);
        m_voice->startRecording();
        m_input->failStart(QStringLiteral("No microphone was found."));
        QVERIFY(m_model->error().contains(QStringLiteral("No microphone was found.")));
        QVERIFY(m_model->isResting());
        QCOMPARE(m_model->status(), QString::fromUtf16(VoicePageModel::unavailableStatus));
        QVERIFY(!error.isEmpty());
        QVERIFY(!status.isEmpty());
    }

    // A status of its own (the microphone refused) is shown as it is, beside the error.
    void aRefusedMicrophoneShowsItsStatus() {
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
