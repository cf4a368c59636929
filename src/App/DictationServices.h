#pragma once

#include <QProcessEnvironment>

#include <memory>

class Clock;
class GrantingPermissionGate;
class PocketSphinxRecognizer;
class QtAudioInput;
class VoiceManager;

// The speech capture and what it runs on: the microphone, the offline recogniser and the
// permission gate. Building these loads nothing; the recogniser's model is read on the first
// dictation. BRIMWELL_SPEECH_GRAMMAR names a JSGF phrase grammar to listen for instead of general
// English (for tests and fixed command sets).
class DictationServices {
public:
    DictationServices(const QProcessEnvironment& environment, Clock& clock);
    ~DictationServices();

    VoiceManager& voice() { return *m_voice; }

private:
    std::unique_ptr<QtAudioInput> m_input;
    std::unique_ptr<PocketSphinxRecognizer> m_recognizer;
    std::unique_ptr<GrantingPermissionGate> m_permissions;
    std::unique_ptr<VoiceManager> m_voice;
};
