#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// One buffer of microphone audio in the device's own format: interleaved frames.
struct AudioBuffer {
    QAudioFormat format;
    QByteArray data;

    qsizetype frameCount() const {
        const int bytesPerFrame = format.bytesPerFrame();
        return bytesPerFrame > 0 ? data.size() / bytesPerFrame : 0;
    }
};

// The microphone. A capture records the default input device at that device's preferred format;
// it is opened and read on a thread of its own, so nothing here waits on the audio system.
// Each capture is named by the caller's number, which comes back with its outcome.
class AudioInput : public QObject {
    Q_OBJECT
public:
    // Called on the capture thread for every buffer of at most maxFramesPerBuffer frames.
    using BufferHandler = std::function<void(const AudioBuffer&)>;
    static constexpr int maxFramesPerBuffer = 1024;

    using QObject::QObject;

    // Starts a capture and returns at once; started() or failed() follows with its number. A
    // capture that is running is stopped first.
    virtual void start(quint64 capture, BufferHandler handler) = 0;
    // Ends the capture. Once this returns, the handler is not called again.
    virtual void stop() = 0;

Q_SIGNALS:
    void started(quint64 capture);
    // The device could not be opened, or stopped with an error; the message is a sentence.
    void failed(quint64 capture, const QString& message);
};
