#include "Platform/LoadedAudioInput.h"

#include "Platform/EngineModule.h"

LoadedAudioInput::LoadedAudioInput(EngineModule* module, MakeCapture make, QObject* parent)
    : AudioInput(parent), m_module(module), m_make(std::move(make)) {}

LoadedAudioInput::~LoadedAudioInput() {
    // The capture's thread ends here, while this object can still pass its last events on.
    m_capture.reset();
}

void LoadedAudioInput::prepare() {
    if (m_module)
        m_module->preload();
}

AudioCapture* LoadedAudioInput::capture() {
    if (!m_made) {
        m_made = true;
        m_capture =
            m_make({[this](quint64 capture) { Q_EMIT started(capture); },
                    [this](quint64 capture, const QString& message) { Q_EMIT failed(capture, message); }});
    }
    return m_capture.get();
}

void LoadedAudioInput::start(quint64 capture, BufferHandler handler) {
    if (AudioCapture* audio = this->capture()) {
        audio->start(capture, std::move(handler));
        return;
    }
    // As a device that cannot be opened reports it: after start() has returned.
    QMetaObject::invokeMethod(
        this,
        [this, capture] {
            Q_EMIT failed(capture, QStringLiteral("The microphone is not available: Brimwell's audio "
                                                  "module could not be loaded."));
        },
        Qt::QueuedConnection);
}

void LoadedAudioInput::stop() {
    if (m_capture)
        m_capture->stop();
}
