/*
 * Wraps an engine built by a factory so that SpeechRecognizer callers can use it before it exists.
 * The engine is made on first need, and its two callbacks are re-emitted as this object's
 * resultChanged and failed signals.
 */
#include "Services/Voice/LoadedSpeechRecognizer.h"

#include "Platform/EngineModule.h"

LoadedSpeechRecognizer::LoadedSpeechRecognizer(EngineModule* module, MakeEngine make, QObject* parent)
    : SpeechRecognizer(parent), m_module(module), m_make(std::move(make)) {}

LoadedSpeechRecognizer::~LoadedSpeechRecognizer() {
    // The engine's thread ends here, while this object can still pass its last results on.
    m_audioEngine = nullptr;
    m_engine.reset();
}

SpeechEngine* LoadedSpeechRecognizer::engine() const {
    // m_made is set before m_make runs, so a factory that returns null is not asked again and
    // every later call returns null too.
    if (!m_made) {
        m_made = true;
        // The const_cast is there because the const isAvailable() may be the first caller to need
        // the engine.
        auto* self = const_cast<LoadedSpeechRecognizer*>(this);
        m_engine = m_make(
            {[self](quint64 recording, const QString& text, bool final) {
                 Q_EMIT self->resultChanged(recording, text, final);
             },
             [self](quint64 recording, const QString& message) { Q_EMIT self->failed(recording, message); }});
        m_audioEngine = m_engine.get();
    }
    return m_engine.get();
}

bool LoadedSpeechRecognizer::isAvailable() const {
    const SpeechEngine* speech = engine();
    return speech && speech->isAvailable();
}

void LoadedSpeechRecognizer::prepare() {
    const auto prepareEngine = [this] {
        if (SpeechEngine* speech = engine())
            speech->prepare();
    };
    if (m_module)
        m_module->whenLoaded(this, prepareEngine);
    else
        prepareEngine();
}

void LoadedSpeechRecognizer::begin(quint64 recording) {
    if (SpeechEngine* speech = engine()) {
        speech->begin(recording);
        return;
    }
    // Queued, so failed arrives only after begin() has returned to its caller.
    QMetaObject::invokeMethod(
        this,
        [this, recording] { Q_EMIT failed(recording, QStringLiteral("Speech recognition not available")); },
        Qt::QueuedConnection);
}

void LoadedSpeechRecognizer::appendAudio(quint64 recording, const QVector<qint16>& samples) {
    if (SpeechEngine* speech = m_audioEngine.load())
        speech->appendAudio(recording, samples);
}

void LoadedSpeechRecognizer::endAudio(quint64 recording) {
    if (m_engine)
        m_engine->endAudio(recording);
}

void LoadedSpeechRecognizer::cancel(quint64 recording) {
    if (m_engine)
        m_engine->cancel(recording);
}
