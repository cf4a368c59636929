/*
 * Drives one push-to-talk dictation at a time. startRecording asks for the speech permission and
 * then the microphone permission; beginCapture then opens a numbered recording in the recogniser
 * and starts the microphone, whose tap sends audio to the recogniser and queues loudness levels
 * back to the main thread. Two counters keep stale work out: m_attempt drops permission answers
 * from a start that has since been replaced, and m_recording filters results, levels and input
 * events by their recording number. A release goes through finishRecordingInBackground, whose two
 * timers first end the audio and then tear down and hand over the transcript; stopRecording and
 * cancelFinish cut that short. Published state changes only through the set… helpers, which emit
 * only on a real change.
 */
#include "Services/Voice/VoiceManager.h"

#include "Platform/AudioInput.h"
#include "Platform/Clock.h"
#include "Services/Voice/AudioFrames.h"
#include "Services/Voice/SpeechRecognizer.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcVoice, "com.brimwell.app.Voice")

const QString VoiceManager::holdToSpeak = QStringLiteral("Hold to speak...");
const QString VoiceManager::listening = QStringLiteral("Listening...");
const QString VoiceManager::releaseToFinish = QStringLiteral("Release to finish");
const QString VoiceManager::speechNotAuthorized = QStringLiteral("Speech not authorized");
const QString VoiceManager::micNotAuthorized = QStringLiteral("Mic not authorized");
const QString VoiceManager::enableSpeechRecognition =
    QStringLiteral("Please enable Speech Recognition in your system's privacy settings");
const QString VoiceManager::enableMicrophone =
    QStringLiteral("Please enable Microphone in your system's privacy settings");
const QString VoiceManager::recognitionNotAvailable = QStringLiteral("Speech recognition not available");
const QString VoiceManager::audioEngineErrorPrefix = QStringLiteral("Audio engine error: ");

namespace {

// The recogniser gives lower-case words; a note reads better starting with a capital, with "I" as
// a word of its own.
QString formattedTranscript(const QString& words) {
    QString text = words;
    static const QRegularExpression lonelyI(QStringLiteral("\\bi\\b"));
    text.replace(lonelyI, QStringLiteral("I"));
    // Only the first character that is not a space is upper-cased and the leading spaces stay, so
    // "  yes" becomes "  Yes"; an empty or all-space text comes back unchanged.
    for (QChar& character : text) {
        if (!character.isSpace()) {
            character = character.toUpper();
            break;
        }
    }
    return text;
}

} // namespace

// A background finish that is under way: the text the final transcript is compared with, and the
// completion that is still owed its single call.
struct VoiceManager::Finish {
    QString initialText;
    FinishCompletion completion;
};

VoiceManager::VoiceManager(AudioInput& input, SpeechRecognizer& recognizer, PermissionGate& permissions,
                           Clock& clock, QObject* parent)
    : QObject(parent), m_input(input), m_recognizer(recognizer), m_permissions(permissions),
      m_endAudioTimer(clock.createTimer()), m_teardownTimer(clock.createTimer()), m_statusText(holdToSpeak) {
    connect(m_endAudioTimer.get(), &Timer::timeout, this, &VoiceManager::endAudio);
    connect(m_teardownTimer.get(), &Timer::timeout, this, &VoiceManager::completeFinish);
    // The recogniser's final flag is ignored: interim and final results are handled alike, and
    // whichever arrives last is the transcript.
    connect(&m_recognizer, &SpeechRecognizer::resultChanged, this,
            [this](quint64 recording, const QString& text, bool) { handleResult(recording, text); });
    connect(&m_recognizer, &SpeechRecognizer::failed, this, &VoiceManager::handleRecognizerFailure);
    connect(&m_input, &AudioInput::started, this, &VoiceManager::handleInputStarted);
    connect(&m_input, &AudioInput::failed, this, &VoiceManager::handleInputFailed);
}

VoiceManager::~VoiceManager() {
    // Stops the microphone and cancels the recogniser's recording, but only if one is still
    // capturing.
    teardown();
}

void VoiceManager::prepare() {
    qCDebug(lcVoice) << "the voice key is down: the recogniser and the microphone get ready";
    // Only readies the modules; no flag or published property changes, so a prepare() with no
    // recording after it leaves nothing to undo.
    m_recognizer.prepare();
    m_input.prepare();
}

void VoiceManager::startRecording() {
    // Any earlier recording, start or finish goes through stopRecording first, so a pending finish
    // gets its completion with no text before this start begins.
    if (m_isRecording || m_starting || m_finish)
        stopRecording();
    // Both permission callbacks capture this number. Any later start or stop bumps m_attempt, so a
    // permission answer that comes back afterwards is ignored.
    const quint64 attempt = ++m_attempt;
    m_starting = true;
    setTranscribedText(QString());
    setError(QString());
    setStatusText(listening);
    setAudioLevel(0.0);
    // Speech first, then the microphone; beginCapture runs only once both are authorized. If both
    // already are, it runs before startRecording returns.
    askPermission(PermissionGate::Permission::speechRecognition, attempt, [this, attempt] {
        askPermission(PermissionGate::Permission::microphone, attempt,
                      [this, attempt] { beginCapture(attempt); });
    });
}

void VoiceManager::askPermission(PermissionGate::Permission permission, quint64 attempt,
                                 std::function<void()> next) {
    // Clears the starting flag and says which permission failed. For example, a denied microphone
    // sets error to enableMicrophone and status to micNotAuthorized.
    const auto refuse = [this, permission] {
        m_starting = false;
        const bool speech = permission == PermissionGate::Permission::speechRecognition;
        setError(speech ? enableSpeechRecognition : enableMicrophone);
        setStatusText(speech ? speechNotAuthorized : micNotAuthorized);
    };
    switch (m_permissions.status(permission)) {
    case PermissionGate::Status::authorized:
        next();
        return;
    case PermissionGate::Status::notDetermined:
        // The user is asked, and the answer may come much later, by which time a stop or a new
        // start may have replaced this attempt.
        m_permissions.request(permission, this, [this, attempt, next, refuse](bool granted) {
            if (attempt != m_attempt)
                return; // stopped or started again while the user was asked
            if (granted)
                next();
            else
                refuse();
        });
        return;
    case PermissionGate::Status::denied:
    case PermissionGate::Status::restricted:
        refuse();
        return;
    }
}

void VoiceManager::beginCapture(quint64 attempt) {
    // An attempt that has been replaced leaves all state as it is.
    if (attempt != m_attempt)
        return;
    // Status stays at listening; only the error tells the user why nothing happens.
    if (!m_recognizer.isAvailable()) {
        m_starting = false;
        setError(recognitionNotAvailable);
        return;
    }
    // Clears whatever an earlier recording left.
    teardown();
    // Publishes the idle state again, so status is holdToSpeak until the first non-empty result
    // switches it to releaseToFinish.
    publishIdle(holdToSpeak);

    // Numbers start at 1 and are never reused, so the initial m_recording of 0 never matches a
    // real recording.
    const quint64 recording = ++m_recordings;
    qCDebug(lcVoice) << "recording" << recording << "starts";
    m_recording = recording;
    m_capturing = true;
    // The recogniser opens this recording before the microphone starts, so the first buffer finds
    // it open instead of being dropped.
    m_recognizer.begin(recording);
    // The tap runs on the microphone's thread: it converts the audio for the recogniser and measures
    // the level there, handing the main thread one number per buffer.
    auto resampler = std::make_shared<SpeechResampler>();
    // Captured as a plain pointer so that the tap, running on the microphone's thread, reads no
    // member of this object there.
    SpeechRecognizer* recognizer = &m_recognizer;
    m_input.start(recording, [this, recording, resampler, recognizer](const AudioBuffer& buffer) {
        const QVector<float> firstChannel = AudioFrames::firstChannel(buffer);
        recognizer->appendAudio(recording, resampler->convert(buffer));
        // A buffer that yields no level queues nothing. applyLevel checks the number again,
        // because the queued call may land after a teardown or a newer start.
        if (const auto level = AudioFrames::level(firstChannel.constData(), firstChannel.size()))
            QMetaObject::invokeMethod(
                this, [this, recording, value = *level] { applyLevel(recording, value); },
                Qt::QueuedConnection);
    });
}

void VoiceManager::handleInputStarted(quint64 recording) {
    // Only the current, capturing and still-starting recording counts, so a started signal that
    // arrives after a stop or a failure is ignored.
    if (recording != m_recording || !m_capturing || !m_starting)
        return;
    m_starting = false;
    qCDebug(lcVoice) << "recording" << recording << "runs";
    setRecording(true);
}

void VoiceManager::handleInputFailed(quint64 recording, const QString& message) {
    if (recording != m_recording || !m_capturing)
        return;
    // The error is published, but capture stays marked as running until a stop or finish tears it
    // down.
    m_starting = false;
    setError(audioEngineErrorPrefix + message);
}

void VoiceManager::applyLevel(quint64 recording, double level) {
    if (recording == m_recording && m_capturing)
        setAudioLevel(level);
}

void VoiceManager::handleResult(quint64 recording, const QString& text) {
    qCDebug(lcVoice) << "recording" << recording << "heard" << text;
    // Results of the last recording count even after its teardown; older ones are stale.
    if (recording != m_recording)
        return;
    // Each result replaces the transcript entirely. An empty result clears it, but status keeps
    // whatever it showed before.
    setTranscribedText(formattedTranscript(text));
    if (!m_transcribedText.isEmpty())
        setStatusText(releaseToFinish);
}

void VoiceManager::handleRecognizerFailure(quint64 recording, const QString& message) {
    // Failures of earlier recordings are ignored, just as their results are.
    if (recording == m_recording)
        setError(message);
}

QString VoiceManager::stopRecording() {
    // Read before publishIdle clears the published transcript.
    const QString transcript = m_transcribedText;
    ++m_attempt;
    m_starting = false;
    // A pending finish is completed with no text, not with this transcript, and its timers are
    // stopped.
    cancelFinish();
    teardown();
    publishIdle(holdToSpeak);
    return transcript;
}

void VoiceManager::finishRecordingInBackground(const QString& initialText, FinishCompletion completion) {
    // Any earlier pending finish gets its no-text completion first, so each completion is called
    // exactly once.
    cancelFinish();
    if (m_starting) {
        // The key is already up: the microphone must not come on now.
        ++m_attempt;
        m_starting = false;
        teardown();
    }
    // A recording already running keeps capturing after the release. For example, a release at 0
    // ms ends the audio at 350 ms and hands over at 450 ms.
    m_finish = std::make_unique<Finish>(Finish{initialText, std::move(completion)});
    m_endAudioTimer->start(endAudioDelayMs);
}

void VoiceManager::endAudio() {
    // If capture never began (the start was refused or cancelled), only the teardown timer runs,
    // and the hand-over sees an empty transcript and passes none.
    if (m_capturing)
        m_recognizer.endAudio(m_recording);
    m_teardownTimer->start(teardownDelayMs);
}

void VoiceManager::completeFinish() {
    // Read before publishIdle clears it.
    const QString finalText = m_transcribedText;
    teardown();
    publishIdle(listening);
    // Moved out before the completion runs, so a completion that starts or finishes a recording
    // sees no pending finish and is not cancelled twice.
    const std::unique_ptr<Finish> finish = std::move(m_finish);
    if (!finish)
        return;
    // With initialText "Buy milk", a final "Buy milk" or "" passes none, while "Buy milk today" is
    // passed on.
    if (finalText != finish->initialText && !finalText.isEmpty())
        finish->completion(finalText);
    else
        finish->completion(std::nullopt);
}

void VoiceManager::cancelFinish() {
    // Both timers stop, so a cancelled finish never reaches endAudio or completeFinish later.
    m_endAudioTimer->stop();
    m_teardownTimer->stop();
    if (const std::unique_ptr<Finish> finish = std::move(m_finish))
        finish->completion(std::nullopt);
}

void VoiceManager::teardown() {
    // Safe to call repeatedly; it acts only while the microphone is open.
    if (!m_capturing)
        return;
    m_capturing = false;
    // The microphone stops first, so no buffer reaches a recording that is being dropped.
    m_input.stop();
    // m_recording keeps its number, so results already on their way from the recogniser are still
    // accepted by handleResult.
    m_recognizer.cancel(m_recording);
}

void VoiceManager::publishIdle(const QString& status) {
    setRecording(false);
    setAudioLevel(0.0);
    setStatusText(status);
    setTranscribedText(QString());
    setError(QString());
}

void VoiceManager::setRecording(bool recording) {
    // Each setter emits only on a real change, so publishing the same idle state twice sends no
    // signals the second time.
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    Q_EMIT isRecordingChanged(recording);
}

void VoiceManager::setAudioLevel(double level) {
    if (m_audioLevel == level)
        return;
    m_audioLevel = level;
    Q_EMIT audioLevelChanged(level);
}

void VoiceManager::setStatusText(const QString& text) {
    if (m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

void VoiceManager::setTranscribedText(const QString& text) {
    if (m_transcribedText == text)
        return;
    m_transcribedText = text;
    Q_EMIT transcribedTextChanged(text);
}

void VoiceManager::setError(const QString& error) {
    // Every non-empty error is logged, even one that repeats the current error and so emits
    // nothing.
    if (!error.isEmpty())
        qCDebug(lcVoice) << "error:" << error;
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged(error);
}
