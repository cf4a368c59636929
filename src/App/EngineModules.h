#pragma once

#include "Platform/EngineModule.h"
#include "Services/Text/RecognitionWorker.h"

#include <QString>

#include <memory>

class AudioInput;
class SoundPlayer;
class SpeechRecognizer;

// The engines Brimwell loads at run time rather than at start-up, each from its module: text
// recognition (Tesseract), speech (PocketSphinx) and audio (Qt Multimedia: the microphone and the
// sounds). Hands out the services' seams over them; each loads its module at its own first use.
class EngineModules {
public:
    EngineModules();
    ~EngineModules();

    // Made on the recognition thread at the first picture, which loads the module there.
    RecognitionWorker::RecognizerFactory textRecognizer();
    // grammarFile: a JSGF phrase grammar to listen for; empty: general English.
    std::unique_ptr<SpeechRecognizer> speechRecognizer(const QString& grammarFile);
    std::unique_ptr<AudioInput> microphone();
    std::unique_ptr<SoundPlayer> soundPlayer();

private:
    EngineModule m_text;
    EngineModule m_speech;
    EngineModule m_audio;
};
