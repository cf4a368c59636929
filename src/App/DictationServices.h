#pragma once

#include <QProcessEnvironment>

#include <memory>

class AudioInput;
class Clock;
class EngineModules;
class GrantingPermissionGate;
class SpeechRecognizer;
class VoiceManager;

// The speech capture and what it runs on: the microphone, the offline recogniser and the
// permission gate. Building these loads nothing: the speech and audio modules are loaded, and the
// recogniser's model read, when the first dictation gets ready. BRIMWELL_SPEECH_GRAMMAR names a JSGF phrase
// grammar to listen for instead of general English (for tests and fixed command sets).
class DictationServices {
public:
    DictationServices(EngineModules& engines, const QProcessEnvironment& environment, Clock& clock);
    ~DictationServices();

    VoiceManager& voice() { return *m_voice; }

private:
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<GrantingPermissionGate> m_permissions;
    std::unique_ptr<VoiceManager> m_voice;
};
