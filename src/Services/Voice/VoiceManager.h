#pragma once

#include "Platform/PermissionGate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AudioInput;
class Clock;
class SpeechRecognizer;
class Timer;

// The application's speech-to-text capture. While the push-to-talk key is held it records the
// microphone, hands the audio to the recogniser and publishes the running transcript, a loudness
// level for the voice page, a one-line status and an error text. It knows nothing of keys, pages
// or notes: the overlay starts and finishes recordings and the voice page shows what is published.
// Everything here runs on the main thread; audio comes from the microphone's thread and results
// from the recogniser's, each tagged with its recording.
class VoiceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString transcribedText READ transcribedText NOTIFY transcribedTextChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // After a release: the audio ends this much later, and the recording is torn down and its
    // final transcript handed over this much after that.
    static constexpr int endAudioDelayMs = 350;
    static constexpr int teardownDelayMs = 100;

    static const QString holdToSpeak;
    static const QString listening;
    static const QString releaseToFinish;
    static const QString speechNotAuthorized;
    static const QString micNotAuthorized;
    static const QString enableSpeechRecognition;
    static const QString enableMicrophone;
    static const QString recognitionNotAvailable;
    static const QString audioEngineErrorPrefix;

    VoiceManager(AudioInput& input, SpeechRecognizer& recognizer, PermissionGate& permissions, Clock& clock,
                 QObject* parent = nullptr);
    ~VoiceManager() override;

    bool isRecording() const { return m_isRecording; }
    double audioLevel() const { return m_audioLevel; }
    QString statusText() const { return m_statusText; }
    QString transcribedText() const { return m_transcribedText; }
    // The last problem for the user to see; empty when there is none.
    QString error() const { return m_error; }

    // Between startRecording() and the microphone running (a permission may be being asked).
    bool isStarting() const { return m_starting; }
    // Between finishRecordingInBackground() and its hand-over.
    bool isFinishing() const { return m_finish != nullptr; }

    // The voice shortcut went down: the recogniser gets ready while the voice page comes up and the
    // microphone opens (the first dictation loads the speech and audio modules and sets its decoder
    // up). Changes no published state.
    void prepare();
    // Starts a new recording, tearing down one that runs. Returns at once; problems are published
    // in error (and, for permissions, in statusText).
    void startRecording();
    // Ends the recording at once, also one still starting or finishing, and resets the published
    // state. Returns the transcript as it was.
    QString stopRecording();
    // Ends the recording after the release timeline and then calls completion, always exactly
    // once, on the main thread: with the final transcript when it is not empty and differs from
    // initialText, else with none. A start still in progress is cancelled now.
    using FinishCompletion = std::function<void(const std::optional<QString>& finalText)>;
    void finishRecordingInBackground(const QString& initialText, FinishCompletion completion);

Q_SIGNALS:
    void isRecordingChanged(bool recording);
    void audioLevelChanged(double level);
    void statusTextChanged(const QString& text);
    void transcribedTextChanged(const QString& text);
    void errorChanged(const QString& error);

private:
    struct Finish;

    void askPermission(PermissionGate::Permission permission, quint64 attempt, std::function<void()> next);
    void beginCapture(quint64 attempt);
    void endAudio();
    void completeFinish();
    void teardown();
    void cancelFinish();
    void handleResult(quint64 recording, const QString& text);
    void handleRecognizerFailure(quint64 recording, const QString& message);
    void handleInputStarted(quint64 recording);
    void handleInputFailed(quint64 recording, const QString& message);
    void applyLevel(quint64 recording, double level);
    void publishIdle(const QString& status);

    void setRecording(bool recording);
    void setAudioLevel(double level);
    void setStatusText(const QString& text);
    void setTranscribedText(const QString& text);
    void setError(const QString& error);

    AudioInput& m_input;
    SpeechRecognizer& m_recognizer;
    PermissionGate& m_permissions;
    std::unique_ptr<Timer> m_endAudioTimer;
    std::unique_ptr<Timer> m_teardownTimer;

    bool m_isRecording = false;
    double m_audioLevel = 0.0;
    QString m_statusText;
    QString m_transcribedText;
    QString m_error;

    quint64 m_attempt = 0; // renewed by every start and stop; a stale permission answer is dropped
    bool m_starting = false;
    quint64 m_recordings = 0; // numbers handed out
    quint64 m_recording = 0;  // the last recording's number; its late results still count
    bool m_capturing = false; // the microphone of m_recording is open
    std::unique_ptr<Finish> m_finish;
};
