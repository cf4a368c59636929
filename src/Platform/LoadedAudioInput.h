#pragma once

#include "Platform/AudioInput.h"

#include <functional>
#include <memory>

class EngineModule;

// The microphone of the audio module, which is loaded off the interface thread when a dictation
// gets ready (prepare()); the capture itself is made at the first start(). Without the module a
// capture fails with a sentence saying the microphone is unavailable.
class LoadedAudioInput final : public AudioInput {
    Q_OBJECT
public:
    using MakeCapture = std::function<std::unique_ptr<AudioCapture>(const AudioCapture::Events&)>;

    // module: where the capture's code comes from, or null when it is linked in; make: the capture,
    // null when it cannot be had.
    LoadedAudioInput(EngineModule* module, MakeCapture make, QObject* parent = nullptr);
    ~LoadedAudioInput() override;

    void prepare() override;
    void start(quint64 capture, BufferHandler handler) override;
    void stop() override;

private:
    AudioCapture* capture();

    EngineModule* const m_module;
    const MakeCapture m_make;
    std::unique_ptr<AudioCapture> m_capture;
    bool m_made = false;
};
