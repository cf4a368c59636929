/*
 * Builds the dictation stack from the engine modules; the VoiceManager is built last because it
 * holds references to the microphone, recogniser and permission gate.
 */
#include "App/DictationServices.h"

#include "App/EngineModules.h"
#include "Platform/AudioInput.h"
#include "Platform/Clock.h"
#include "Platform/PermissionGate.h"
#include "Services/Voice/SpeechRecognizer.h"
#include "Services/Voice/VoiceManager.h"

// m_voice is initialised from the other three members, so they must be declared, and therefore
// built, before it.
DictationServices::DictationServices(EngineModules& engines, const QProcessEnvironment& environment,
                                     Clock& clock)
    : m_input(engines.microphone()),
      m_recognizer(engines.speechRecognizer(environment.value(QStringLiteral("BRIMWELL_SPEECH_GRAMMAR")))),
      m_permissions(std::make_unique<GrantingPermissionGate>()),
      m_voice(std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_permissions, clock)) {}

DictationServices::~DictationServices() {
    // The manager stops the microphone and the recogniser before they go.
    m_voice.reset();
}
