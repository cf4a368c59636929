#pragma once

#include "Services/Voice/SpeechRecognizer.h"

#include <atomic>
#include <functional>
#include <memory>

class EngineModule;

// The speech module's recogniser behind SpeechRecognizer. prepare() (the voice key going down)
// loads the module off the interface thread and then starts the engine's own set-up; the engine is
// made on this object's thread. Without the module, recognition is unavailable.
class LoadedSpeechRecognizer final : public SpeechRecognizer {
    Q_OBJECT
public:
    using MakeEngine = std::function<std::unique_ptr<SpeechEngine>(const SpeechEngine::Events&)>;

    // module: where the engine's code comes from, or null when it is linked in; make: the engine,
    // null when it cannot be had.
    LoadedSpeechRecognizer(EngineModule* module, MakeEngine make, QObject* parent = nullptr);
    ~LoadedSpeechRecognizer() override;

    // Waits for the module when it is still loading (prepare() normally has it in by then).
    bool isAvailable() const override;
    void prepare() override;
    void begin(quint64 recording) override;
    void appendAudio(quint64 recording, const QVector<qint16>& samples) override;
    void endAudio(quint64 recording) override;
    void cancel(quint64 recording) override;

    // The engine, once made (for tests of the real one).
    SpeechEngine* engineIfMade() const { return m_engine.get(); }

private:
    SpeechEngine* engine() const;

    EngineModule* const m_module;
    const MakeEngine m_make;
    mutable std::unique_ptr<SpeechEngine> m_engine;
    mutable bool m_made = false;
    // The engine for appendAudio(), which comes from the microphone's thread.
    mutable std::atomic<SpeechEngine*> m_audioEngine = nullptr;
};
