/*
 * Hands out factories and wrappers over three EngineModule handles. Each lambda resolves its
 * module's entry point only when it is called. A missing entry point gives a null engine, not an
 * error here.
 */
#include "App/EngineModules.h"

#include "Platform/AudioModule.h"
#include "Platform/LoadedAudioInput.h"
#include "Platform/LoadedSoundPlayer.h"
#include "Services/Text/TextRecognizer.h"
#include "Services/Voice/LoadedSpeechRecognizer.h"

EngineModules::EngineModules()
    : m_text(QString::fromLatin1(TextRecognitionModule::fileName), TextRecognitionModule::entryPoint),
      m_speech(QString::fromLatin1(SpeechModule::fileName), SpeechModule::entryPoint),
      m_audio(QString::fromLatin1(AudioModule::fileName), AudioModule::entryPoint) {}

EngineModules::~EngineModules() = default;

RecognitionWorker::RecognizerFactory EngineModules::textRecognizer() {
    // The lambda captures this, so this EngineModules must outlive every factory and wrapper it
    // hands out.
    return [this]() -> std::unique_ptr<TextRecognizer> {
        TextRecognitionModule::Entry* create = moduleFactory<TextRecognitionModule::Entry>(m_text);
        return std::unique_ptr<TextRecognizer>(create ? create() : nullptr);
    };
}

std::unique_ptr<SpeechRecognizer> EngineModules::speechRecognizer(const QString& grammarFile) {
    // The grammar path is captured by value, so the caller's string need not outlive the
    // recogniser.
    return std::make_unique<LoadedSpeechRecognizer>(
        &m_speech, [this, grammarFile](const SpeechEngine::Events& events) -> std::unique_ptr<SpeechEngine> {
            SpeechModule::Entry* create = moduleFactory<SpeechModule::Entry>(m_speech);
            return std::unique_ptr<SpeechEngine>(create ? create(grammarFile, events) : nullptr);
        });
}

std::unique_ptr<AudioInput> EngineModules::microphone() {
    return std::make_unique<LoadedAudioInput>(
        &m_audio, [this](const AudioCapture::Events& events) -> std::unique_ptr<AudioCapture> {
            // One audio module serves both the microphone and the sounds: its entry is called, and
            // the object it returns makes the capture or the sound output.
            AudioModule::Entry* entry = moduleFactory<AudioModule::Entry>(m_audio);
            return std::unique_ptr<AudioCapture>(entry ? entry()->createCapture(events) : nullptr);
        });
}

std::unique_ptr<SoundPlayer> EngineModules::soundPlayer() {
    return std::make_unique<LoadedSoundPlayer>(&m_audio, [this]() -> std::unique_ptr<SoundOutput> {
        AudioModule::Entry* entry = moduleFactory<AudioModule::Entry>(m_audio);
        return std::unique_ptr<SoundOutput>(entry ? entry()->createSoundOutput() : nullptr);
    });
}
