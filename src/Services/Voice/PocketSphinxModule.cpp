// The speech module's entry point: PocketSphinx with its installed US English model, loaded when
// the first dictation gets ready.
#include "Services/Voice/PocketSphinxRecognizer.h"

extern "C" Q_DECL_EXPORT SpeechEngine* brimwell_create_speech_engine_v1(const QString& grammarFile,
                                                                        const SpeechEngine::Events& events) {
    return new PocketSphinxRecognizer({PocketSphinxRecognizer::installedModelDirectory(), grammarFile},
                                      events);
}
