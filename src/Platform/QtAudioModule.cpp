// The audio module's entry point: Qt Multimedia's microphone and sound effects, loaded on first use.
#include "Platform/AudioModule.h"
#include "Platform/QtAudioInput.h"
#include "Platform/QtSoundOutput.h"

namespace {

AudioCapture* createCapture(const AudioCapture::Events& events) {
    return new QtAudioInput(events);
}

SoundOutput* createSoundOutput() {
    return new QtSoundOutput;
}

constexpr AudioModuleFactories factories{&createCapture, &createSoundOutput};

} // namespace

extern "C" Q_DECL_EXPORT const AudioModuleFactories* brimwell_audio_module_v1() {
    return &factories;
}
