#pragma once

#include "Platform/AudioInput.h"
#include "Platform/SoundPlayer.h"

// What the audio module ("brimwell-audio.so", Qt Multimedia) gives through its one entry point:
// the microphone and the sound output. The caller owns what the factories make.
struct AudioModuleFactories {
    AudioCapture* (*createCapture)(const AudioCapture::Events& events);
    SoundOutput* (*createSoundOutput)();
};

namespace AudioModule {
inline constexpr char fileName[] = "brimwell-audio.so";
inline constexpr char entryPoint[] = "brimwell_audio_module_v1";
using Entry = const AudioModuleFactories*();
} // namespace AudioModule
