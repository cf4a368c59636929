/*
 * Captures the default microphone on a thread of its own and hands the audio to a handler in whole
 * frames. start() and stop() record the active capture id and handler under a mutex. They then
 * queue open or close onto the capture object living on that thread. Buffers come back through
 * deliver(), which drops any whose id is no longer active. Each open is reported to the
 * constructor's events, with its capture id, as started or failed.
 */
#include "Platform/QtAudioInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMicrophone, "com.brimwell.app.Voice")

namespace {

AudioFormat::SampleFormat sampleFormat(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8:
        return AudioFormat::SampleFormat::uint8;
    case QAudioFormat::Int16:
        return AudioFormat::SampleFormat::int16;
    case QAudioFormat::Int32:
        return AudioFormat::SampleFormat::int32;
    case QAudioFormat::Float:
        return AudioFormat::SampleFormat::float32;
    default:
        return AudioFormat::SampleFormat::unknown;
    }
}

AudioFormat audioFormat(const QAudioFormat& format) {
    AudioFormat result;
    result.setSampleRate(format.sampleRate());
    result.setChannelCount(format.channelCount());
    result.setSampleFormat(sampleFormat(format.sampleFormat()));
    return result;
}

QString describe(QAudio::Error error) {
    switch (error) {
    case QAudio::NoError:
        break;
    case QAudio::OpenError:
        return QStringLiteral("The microphone could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("The microphone stopped delivering audio.");
    case QAudio::UnderrunError:
        return QStringLiteral("The microphone fell behind.");
    case QAudio::FatalError:
        return QStringLiteral("The audio system failed.");
    }
    // NoError falls through to this general message, as does any error value not listed above.
    return QStringLiteral("The microphone could not be used.");
}

} // namespace

// The part that lives on the capture thread: opens, reads and closes the QAudioSource.
class QtAudioCapture : public QObject {
public:
    explicit QtAudioCapture(QtAudioInput& input) : m_input(input) {}

    void open(quint64 capture) {
        // Any source left from an earlier capture is closed first, so only one source exists at a
        // time.
        close();
        m_capture = capture;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            m_input.m_events.failed(capture, QString::fromUtf16(AudioInput::noMicrophone));
            return;
        }
        const QAudioFormat format = device.preferredFormat();
        if (!format.isValid() || !audioFormat(format).isValid()) {
            m_input.m_events.failed(capture,
                                    QStringLiteral("The microphone's audio format is not supported."));
            return;
        }
        m_format = audioFormat(format);
        qCDebug(lcMicrophone) << "opening" << device.description() << format;
        m_source = new QAudioSource(device, format, this);
        // A source that later stops with an error reports it under the capture id taken here.
        connect(m_source, &QAudioSource::stateChanged, this, [this, capture](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
                m_input.m_events.failed(capture, describe(m_source->error()));
        });
        m_device = m_source->start();
        if (!m_device || m_source->error() != QAudio::NoError) {
            // The message is made before close(), because close() deletes the source the error is
            // read from.
            const QString message = describe(m_source ? m_source->error() : QAudio::OpenError);
            close();
            m_input.m_events.failed(capture, message);
            return;
        }
        connect(m_device, &QIODevice::readyRead, this, &QtAudioCapture::read);
        qCDebug(lcMicrophone) << "microphone open";
        m_input.m_events.started(capture);
    }

    void close() {
        if (m_source) {
            // The disconnect comes first, so the state change caused by stopping never reaches the
            // failure report above.
            m_source->disconnect(this);
            m_source->stop();
            delete m_source;
        }
        m_source = nullptr;
        m_device = nullptr;
    }

private:
    void read() {
        if (!m_device)
            return;
        const QByteArray bytes = m_device->readAll();
        // Each chunk is a whole number of frames, at most maxFramesPerBuffer. A trailing partial
        // frame waits in m_pending: with 4-byte frames and 10 bytes pending, 8 are delivered and 2
        // kept.
        const qsizetype chunk = qsizetype(AudioInput::maxFramesPerBuffer) * m_format.bytesPerFrame();
        m_pending += bytes;
        qsizetype offset = 0;
        const qsizetype whole = m_pending.size() - m_pending.size() % m_format.bytesPerFrame();
        while (offset < whole) {
            const qsizetype size = std::min(chunk, whole - offset);
            m_input.deliver(m_capture, AudioBuffer{m_format, m_pending.mid(offset, size)});
            offset += size;
        }
        m_pending.remove(0, offset);
    }

    QtAudioInput& m_input;
    quint64 m_capture = 0;
    AudioFormat m_format;
    QPointer<QAudioSource> m_source;
    QIODevice* m_device = nullptr;
    QByteArray m_pending; // a partial frame left from the last read
};

QtAudioInput::QtAudioInput(Events events) : m_events(std::move(events)) {
    m_thread.setObjectName(QStringLiteral("Microphone"));
}

QtAudioInput::~QtAudioInput() {
    stop();
    if (m_thread.isRunning()) {
        // The capture object is deleted on its own thread, and the blocking call waits for that
        // before the thread is told to quit.
        QMetaObject::invokeMethod(
            m_capture, [capture = m_capture] { delete capture; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

void QtAudioInput::ensureThread() {
    // The thread and the capture object it runs are created once, on the first start().
    if (m_thread.isRunning())
        return;
    m_capture = new QtAudioCapture(*this);
    m_capture->moveToThread(&m_thread);
    m_thread.start();
}

void QtAudioInput::start(quint64 capture, AudioBufferHandler handler) {
    ensureThread();
    {
        QMutexLocker lock(&m_handlerMutex);
        // The id is set before open is queued, so the new capture's buffers pass deliver() at once
        // and any still coming from an older capture are dropped.
        m_activeCapture = capture;
        m_handler = std::move(handler);
    }
    QMetaObject::invokeMethod(
        m_capture, [this, capture] { m_capture->open(capture); }, Qt::QueuedConnection);
}

void QtAudioInput::stop() {
    {
        QMutexLocker lock(&m_handlerMutex);
        // Clearing the id and handler under the lock makes deliver() drop whatever the thread
        // still sends before the queued close runs.
        m_activeCapture = 0;
        m_handler = {};
    }
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_capture, [this] { m_capture->close(); }, Qt::QueuedConnection);
}

void QtAudioInput::deliver(quint64 capture, const AudioBuffer& buffer) {
    // Held while the handler runs, so stop() returns only once no buffer is being handed over.
    QMutexLocker lock(&m_handlerMutex);
    if (capture != m_activeCapture || !m_handler)
        return;
    m_handler(buffer);
}
