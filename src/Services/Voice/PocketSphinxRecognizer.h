#pragma once

#include "Services/Voice/SpeechRecognizer.h"

#include <QMutex>
#include <QThread>

class PocketSphinxDecoder;

// Speech recognition with PocketSphinx and its US English model, on the device. One decoder is set
// up on the first recording (loading the model takes a moment) and reused for every later one; its
// log is silenced. With a grammar file (JSGF) it only listens for the grammar's phrases, which is
// far more accurate for a known set of phrases than the general language model.
//
// Part of the speech module, which the application loads on first use; the callbacks of Events come
// on the recogniser's thread.
class PocketSphinxRecognizer final : public SpeechEngine {
public:
    struct Config {
        QString modelDirectory; // holds "en-us/", "cmudict-en-us.dict" and "en-us.lm.bin"
        QString grammarFile;    // empty: the general language model
    };

    static QString installedModelDirectory();

    PocketSphinxRecognizer(const Config& config, Events events);
    ~PocketSphinxRecognizer() override;

    bool isAvailable() const override;
    // Sets the decoder up on the recogniser's thread; a recording begun meanwhile waits for it.
    void prepare() override;
    void begin(quint64 recording) override;
    void appendAudio(quint64 recording, const QVector<qint16>& samples) override;
    void endAudio(quint64 recording) override;
    void cancel(quint64 recording) override;

    // Whether the decoder has been set up (for tests: nothing is loaded before the first recording).
    bool isDecoderLoaded() const;
    // How long setting the decoder up took, in milliseconds; -1 before.
    qint64 setupMilliseconds() const;

private:
    friend class PocketSphinxDecoder;

    void ensureThread();
    void process(); // on the recogniser thread: feeds the pending audio of the open recording

    const Config m_config;
    const Events m_events;
    QThread m_thread;
    PocketSphinxDecoder* m_decoder = nullptr; // lives on m_thread

    mutable QMutex m_mutex;
    quint64 m_openRecording = 0; // the recording that takes audio
    QVector<qint16> m_pending;
    bool m_processQueued = false;
};
