#pragma once

#include "Services/Text/PictureSource.h"
#include "Services/Text/TextRecognizer.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// The recognition thread: pictures are decoded and recognised there, one after another in the
// order given, by one engine that the thread makes at its first picture and keeps. Nothing of it
// exists before the first picture, so an unused Brimwell pays neither the thread nor the engine.
class RecognitionWorker : public QObject {
    Q_OBJECT
public:
    using RecognizerFactory = std::function<std::unique_ptr<TextRecognizer>()>;

    // What came of one picture.
    struct Outcome {
        DecodedPicture::Failure decodeFailure = DecodedPicture::Failure::none;
        RecognitionResult result;
    };

    explicit RecognitionWorker(RecognizerFactory makeRecognizer, QObject* parent = nullptr);
    // Stops the picture being recognised, drops the waiting ones and ends the thread.
    ~RecognitionWorker() override;

    // Queues a picture; its outcome arrives through finished() on this object's thread, and before
    // it started() with the picture's size once the engine is set up and begins on the picture (a
    // picture that fails before that has no start). Setting *cancelled makes the thread skip or stop it; the
    // outcome still arrives.
    void submit(quint64 id, const PictureSource& source, std::shared_ptr<std::atomic_bool> cancelled);

    bool isStarted() const { return m_thread != nullptr; }

Q_SIGNALS:
    void started(quint64 id, QSize size);
    void finished(quint64 id, const RecognitionWorker::Outcome& outcome);

private:
    class Engine;

    void start();

    RecognizerFactory m_makeRecognizer;
    std::shared_ptr<std::atomic_bool> m_shuttingDown = std::make_shared<std::atomic_bool>(false);
    std::unique_ptr<QThread> m_thread;
    Engine* m_engine = nullptr; // lives on m_thread, deleted there
};
