#include "App/DictationServices.h"

#include "Platform/Clock.h"
#include "Platform/PermissionGate.h"
#include "Platform/QtAudioInput.h"
#include "Services/Voice/PocketSphinxRecognizer.h"
#include "Services/Voice/VoiceManager.h"

DictationServices::DictationServices(const QProcessEnvironment& environment, Clock& clock)
    : m_input(std::make_unique<QtAudioInput>()),
      m_recognizer(std::make_unique<PocketSphinxRecognizer>(
          PocketSphinxRecognizer::Config{PocketSphinxRecognizer::installedModelDirectory(),
                                         environment.value(QStringLiteral("BRIMWELL_SPEECH_GRAMMAR"))})),
      m_permissions(std::make_unique<GrantingPermissionGate>()),
      m_voice(std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_permissions, clock)) {}

DictationServices::~DictationServices() {
    // The manager stops the microphone and the recogniser before they go.
    m_voice.reset();
}
