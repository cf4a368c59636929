#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// Turns the audio of one recording at a time into text. Audio is 16 kHz mono 16-bit; the work runs
// on a thread of the recogniser's own, and every result carries the number of its recording, so a
// late result of an earlier recording can be told apart.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;

    using QObject::QObject;

    // Whether recognition can be had at all (its model is installed). Cheap.
    virtual bool isAvailable() const = 0;
    // Gets ready for a recording that is about to begin, off the caller's thread, so that the
    // recording's first words come sooner. Does nothing when ready already.
    virtual void prepare() {}
    // Starts recognising a new recording; one that is still open is dropped.
    virtual void begin(quint64 recording) = 0;
    // Audio of the recording; may be called from any thread. Audio of a recording that is no longer
    // open is dropped.
    virtual void appendAudio(quint64 recording, const QVector<qint16>& samples) = 0;
    // No more audio comes for the recording; its final result follows.
    virtual void endAudio(quint64 recording) = 0;
    // Drops the recording; results already on their way still arrive.
    virtual void cancel(quint64 recording) = 0;

Q_SIGNALS:
    // The best text so far, each time it changes, and once more when the audio has ended.
    void resultChanged(quint64 recording, const QString& text, bool final);
    void failed(quint64 recording, const QString& message);
};

// A recogniser as the speech module gives it: the same contract as SpeechRecognizer, with plain
// callbacks instead of signals, so the module needs nothing of Brimwell's own code. The callbacks
// come on the recogniser's thread.
class SpeechEngine {
public:
    struct Events {
        std::function<void(quint64 recording, const QString& text, bool final)> resultChanged;
        std::function<void(quint64 recording, const QString& message)> failed;
    };

    virtual ~SpeechEngine() = default;

    virtual bool isAvailable() const = 0;
    virtual void prepare() = 0;
    virtual void begin(quint64 recording) = 0;
    virtual void appendAudio(quint64 recording, const QVector<qint16>& samples) = 0;
    virtual void endAudio(quint64 recording) = 0;
    virtual void cancel(quint64 recording) = 0;
};

// The speech module ("brimwell-pocketsphinx.so") and its one entry point, which makes an engine the
// caller owns. grammarFile: a JSGF phrase grammar to listen for; empty: general English.
namespace SpeechModule {
inline constexpr char fileName[] = "brimwell-pocketsphinx.so";
inline constexpr char entryPoint[] = "brimwell_create_speech_engine_v1";
using Entry = SpeechEngine*(const QString& grammarFile, const SpeechEngine::Events& events);
} // namespace SpeechModule
