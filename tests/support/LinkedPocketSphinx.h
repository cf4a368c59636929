#pragma once

#include "Services/Voice/LoadedSpeechRecognizer.h"
#include "Services/Voice/PocketSphinxRecognizer.h"

// The real PocketSphinx recogniser, linked into the test rather than loaded from the speech module,
// behind the same SpeechRecognizer the application uses. engine is the recogniser itself.
struct LinkedPocketSphinx {
    explicit LinkedPocketSphinx(const PocketSphinxRecognizer::Config& config)
        : recognizer(nullptr, [this, config](const SpeechEngine::Events& events) {
              auto made = std::make_unique<PocketSphinxRecognizer>(config, events);
              engine = made.get();
              return made;
          }) {
        recognizer.isAvailable(); // makes the engine
    }

    PocketSphinxRecognizer* engine = nullptr;
    LoadedSpeechRecognizer recognizer;
};
