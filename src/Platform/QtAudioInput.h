#pragma once

#include "Platform/AudioInput.h"

#include <QMutex>
#include <QThread>

class QtAudioCapture;

// The microphone through Qt Multimedia: a QAudioSource on the default input device, at the device's
// preferred format, living on its own thread. Nothing is opened before the first start(). Part of
// the audio module, which the application loads on first use.
class QtAudioInput final : public AudioCapture {
public:
    explicit QtAudioInput(Events events);
    ~QtAudioInput() override;

    void start(quint64 capture, AudioBufferHandler handler) override;
    void stop() override;

private:
    friend class QtAudioCapture;
    // Runs on the capture thread; hands one buffer to the handler of the running capture, if any.
    void deliver(quint64 capture, const AudioBuffer& buffer);
    void ensureThread();

    const Events m_events;
    QThread m_thread;
    QtAudioCapture* m_capture = nullptr; // lives on m_thread
    QMutex m_handlerMutex;
    quint64 m_activeCapture = 0;
    AudioBufferHandler m_handler;
};
