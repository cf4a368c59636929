#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// How the samples of a buffer are laid out: the device's rate, channels and sample type. The same
// shape as Qt Multimedia's format, so that nothing outside the audio module needs that library.
class AudioFormat {
public:
    enum class SampleFormat { unknown, uint8, int16, int32, float32 };

    int sampleRate() const { return m_sampleRate; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int channels) { m_channelCount = channels; }
    SampleFormat sampleFormat() const { return m_sampleFormat; }
    void setSampleFormat(SampleFormat format) { m_sampleFormat = format; }

    int bytesPerSample() const {
        switch (m_sampleFormat) {
        case SampleFormat::uint8:
            return 1;
        case SampleFormat::int16:
            return 2;
        case SampleFormat::int32:
        case SampleFormat::float32:
            return 4;
        case SampleFormat::unknown:
            break;
        }
        return 0;
    }
    int bytesPerFrame() const { return bytesPerSample() * m_channelCount; }
    bool isValid() const {
        return m_sampleRate > 0 && m_channelCount > 0 && m_sampleFormat != SampleFormat::unknown;
    }

private:
    int m_sampleRate = 0;
    int m_channelCount = 0;
    SampleFormat m_sampleFormat = SampleFormat::unknown;
};

// One buffer of microphone audio in the device's own format: interleaved frames.
struct AudioBuffer {
    AudioFormat format;
    QByteArray data;

    qsizetype frameCount() const {
        const int bytesPerFrame = format.bytesPerFrame();
        return bytesPerFrame > 0 ? data.size() / bytesPerFrame : 0;
    }
};

// Called on the capture thread for every buffer of at most AudioInput::maxFramesPerBuffer frames.
using AudioBufferHandler = std::function<void(const AudioBuffer&)>;

// The microphone. A capture records the default input device at that device's preferred format;
// it is opened and read on a thread of its own, so nothing here waits on the audio system.
// Each capture is named by the caller's number, which comes back with its outcome.
class AudioInput : public QObject {
    Q_OBJECT
public:
    using BufferHandler = AudioBufferHandler;
    static constexpr int maxFramesPerBuffer = 1024;
    // failed()'s message when the system has no microphone to record from.
    static constexpr char16_t noMicrophone[] = u"No microphone was found.";

    using QObject::QObject;

    // Gets what the microphone needs ready off the caller's thread, so that a capture about to
    // begin opens sooner. Does nothing when ready already.
    virtual void prepare() {}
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

// The microphone as the audio module gives it: the same contract as AudioInput, with plain
// callbacks instead of signals, so the module needs nothing of Brimwell's own code. The callbacks
// come on the capture thread.
class AudioCapture {
public:
    struct Events {
        std::function<void(quint64 capture)> started;
        std::function<void(quint64 capture, const QString& message)> failed;
    };

    virtual ~AudioCapture() = default;

    virtual void start(quint64 capture, AudioBufferHandler handler) = 0;
    virtual void stop() = 0;
};
