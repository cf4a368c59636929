/*
 * Reads the VoiceManager afresh on each call and keeps no state of its own, so each getter shows
 * the service as it is at that moment. The constructor only forwards the service's signals.
 */
#include "Features/Overlay/Voice/VoicePageModel.h"

#include "Platform/AudioInput.h"
#include "Services/Voice/VoiceManager.h"

VoicePageModel::VoicePageModel(VoiceManager& voice, QObject* parent) : QObject(parent), m_voice(voice) {
    connect(&voice, &VoiceManager::isRecordingChanged, this, &VoicePageModel::recordingChanged);
    connect(&voice, &VoiceManager::audioLevelChanged, this, &VoicePageModel::levelChanged);
    connect(&voice, &VoiceManager::statusTextChanged, this, &VoicePageModel::statusChanged);
    // status() depends on the error: while resting, the status becomes a failure title or the
    // unavailable line. So an error change raises both signals.
    connect(&voice, &VoiceManager::errorChanged, this, [this] {
        Q_EMIT errorChanged();
        Q_EMIT statusChanged();
    });
}

bool VoicePageModel::isRecording() const {
    return m_voice.isRecording();
}

double VoicePageModel::level() const {
    return m_voice.audioLevel();
}

QString VoicePageModel::status() const {
    const QString status = m_voice.statusText();
    if (!isResting())
        return status;
    // While resting, a failure title takes precedence. Otherwise only the hold-to-speak invitation
    // is swapped for the unavailable line, and any other status stands.
    if (const Failure told = failure(); !told.title.isEmpty())
        return told.title;
    return status == VoiceManager::holdToSpeak ? QString::fromUtf16(unavailableStatus) : status;
}

QString VoicePageModel::error() const {
    return failure().text;
}

VoicePageModel::Failure VoicePageModel::failure() const {
    const QString error = m_voice.error();
    // The microphone's own failures come as the audio engine's: a sentence of what went wrong,
    // which says nothing of what to do.
    if (!error.startsWith(VoiceManager::audioEngineErrorPrefix))
        return {QString(), error};
    // The rest of the error after the prefix is the engine's sentence. If it matches
    // AudioInput::noMicrophone, the page's own advice is shown; otherwise the sentence is kept and
    // the advice follows it after a space.
    const QString cause = error.sliced(VoiceManager::audioEngineErrorPrefix.size());
    if (cause == QString::fromUtf16(AudioInput::noMicrophone))
        return {QString::fromUtf16(noMicrophoneTitle), QString::fromUtf16(noMicrophoneAdvice)};
    return {QString::fromUtf16(microphoneFailedTitle),
            cause + u' ' + QString::fromUtf16(microphoneFailedAdvice)};
}
