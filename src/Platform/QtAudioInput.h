#pragma once

#include "Platform/AudioInput.h"

#include <QMutex>
#include <QThread>

class QtAudioCapture;

// The microphone through Qt Multimedia: a QAudioSource on the default input device, at the device's
// preferred format, living on its own thread. Nothing is opened before the first start().
class QtAudioInput final : public AudioInput {
    Q_OBJECT
public:
    explicit QtAudioInput(QObject* parent = nullptr);
    ~QtAudioInput() override;

    void start(quint64 capture, BufferHandler handler) override;
    void stop() override;

private:
    friend class QtAudioCapture;
    // Runs on the capture thread; hands one buffer to the handler of the running capture, if any.
    void deliver(quint64 capture, const AudioBuffer& buffer);
    void ensureThread();

    QThread m_thread;
    QtAudioCapture* m_capture = nullptr; // lives on m_thread
    QMutex m_handlerMutex;
    quint64 m_activeCapture = 0;
    BufferHandler m_handler;
};
