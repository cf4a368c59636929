#include "Services/Text/RecognitionWorker.h"

#include <QThread>

// Lives on the recognition thread; everything it holds is touched there only.
class RecognitionWorker::Engine : public QObject {
public:
    explicit Engine(RecognizerFactory makeRecognizer) : m_makeRecognizer(std::move(makeRecognizer)) {}

    // starting() is called once the engine is set up, as it begins on the picture, with its size.
    Outcome run(const PictureSource& source, const TextRecognizer::StopRequested& stop,
                const std::function<void(QSize)>& starting) {
        if (stop())
            return {DecodedPicture::Failure::none, {{}, QStringLiteral("Text recognition was stopped.")}};
        const DecodedPicture picture = decodePicture(source);
        if (picture.failure != DecodedPicture::Failure::none)
            return {picture.failure, {}};
        if (!m_recognizer && m_makeRecognizer)
            m_recognizer = m_makeRecognizer();
        if (!m_recognizer)
            return {DecodedPicture::Failure::none,
                    {{}, QStringLiteral("Text recognition is not available.")}};
        if (stop())
            return {DecodedPicture::Failure::none, {{}, QStringLiteral("Text recognition was stopped.")}};
        starting(picture.image.size());
        return {DecodedPicture::Failure::none,
                m_recognizer->recognize(picture.image, picture.resolution, stop)};
    }

private:
    RecognizerFactory m_makeRecognizer;
    std::unique_ptr<TextRecognizer> m_recognizer;
};

RecognitionWorker::RecognitionWorker(RecognizerFactory makeRecognizer, QObject* parent)
    : QObject(parent), m_makeRecognizer(std::move(makeRecognizer)) {}

RecognitionWorker::~RecognitionWorker() {
    if (!m_thread)
        return;
    m_shuttingDown->store(true);
    // Queued behind the pictures still waiting, which the shutdown flag turns into no-ops.
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] {
        delete engine;
        QThread::currentThread()->quit();
    });
    m_thread->wait();
}

void RecognitionWorker::start() {
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Text recognition"));
    m_engine = new Engine(m_makeRecognizer);
    m_engine->moveToThread(m_thread.get());
    m_thread->start();
}

void RecognitionWorker::submit(quint64 id, const PictureSource& source,
                               std::shared_ptr<std::atomic_bool> cancelled) {
    if (!m_thread)
        start();
    QMetaObject::invokeMethod(m_engine, [this, engine = m_engine, id, source, cancelled,
                                         shuttingDown = m_shuttingDown] {
        const TextRecognizer::StopRequested stop = [&] { return shuttingDown->load() || cancelled->load(); };
        const Outcome outcome = engine->run(source, stop, [this, id](QSize size) {
            QMetaObject::invokeMethod(
                this, [this, id, size] { Q_EMIT started(id, size); }, Qt::QueuedConnection);
        });
        if (shuttingDown->load())
            return;
        // This object outlives the thread (its destructor waits for it), so it is safe to name
        // here; the call is queued to the thread this object belongs to.
        QMetaObject::invokeMethod(
            this, [this, id, outcome] { Q_EMIT finished(id, outcome); }, Qt::QueuedConnection);
    });
}
