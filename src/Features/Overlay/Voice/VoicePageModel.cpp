#include "Features/Overlay/Voice/VoicePageModel.h"

#include "Services/Voice/VoiceManager.h"

VoicePageModel::VoicePageModel(VoiceManager& voice, QObject* parent) : QObject(parent), m_voice(voice) {
    connect(&voice, &VoiceManager::isRecordingChanged, this, &VoicePageModel::recordingChanged);
    connect(&voice, &VoiceManager::audioLevelChanged, this, &VoicePageModel::levelChanged);
    connect(&voice, &VoiceManager::statusTextChanged, this, &VoicePageModel::statusChanged);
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
    return isResting() && status == VoiceManager::holdToSpeak ? QString::fromUtf16(unavailableStatus)
                                                              : status;
}

QString VoicePageModel::error() const {
    return m_voice.error();
}
