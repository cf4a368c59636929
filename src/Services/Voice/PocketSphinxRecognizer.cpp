/*
 * Runs PocketSphinx on a thread of its own while taking calls from other threads.
 * PocketSphinxRecognizer starts that thread and a PocketSphinxDecoder on it at the first prepare()
 * or begin(), then passes work to it as queued calls. Audio for the open recording gathers in
 * m_pending under m_mutex and is fed by process() on the decoder thread, with only one process()
 * queued at a time. The decoder owns the library's decoder and the open utterance, and it reports
 * through the owner's events, so those callbacks run on the recognition thread.
 */
#include "Services/Voice/PocketSphinxRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#ifndef BRIMWELL_SPEECH_MODEL_DIR
#define BRIMWELL_SPEECH_MODEL_DIR "/usr/share/pocketsphinx/model/en-us"
#endif

namespace {

const QString notAvailable = QStringLiteral("Speech recognition not available");

struct ModelFiles {
    QString acousticModel;
    QString dictionary;
    QString languageModel;
};

// The acoustic model is a directory; isAvailable() checks for its mdef file.
ModelFiles modelFiles(const QString& directory) {
    const QDir dir(directory);
    return {dir.filePath(QStringLiteral("en-us")), dir.filePath(QStringLiteral("cmudict-en-us.dict")),
            dir.filePath(QStringLiteral("en-us.lm.bin"))};
}

} // namespace

// The decoder and the open utterance; lives on the recogniser thread and is only used there.
class PocketSphinxDecoder : public QObject {
public:
    PocketSphinxDecoder(PocketSphinxRecognizer& owner, PocketSphinxRecognizer::Config config)
        : m_owner(owner), m_config(std::move(config)) {}

    // Any utterance still open is ended before the decoder is freed. This runs on the decoder's
    // thread, called from the owner's destructor.
    ~PocketSphinxDecoder() override {
        if (m_decoder) {
            if (m_inUtterance)
                ps_end_utt(m_decoder);
            ps_free(m_decoder);
        }
    }

    bool isLoaded() const { return m_loaded.load(); }
    void prepare() { ensureDecoder(); }
    qint64 setupMilliseconds() const { return m_setupMs.load(); }

    void begin(quint64 recording) {
        // m_current is 0 on failure, which the owner's queued begin checks in order to drop the
        // recording's audio.
        if (!ensureDecoder()) {
            m_current = 0;
            m_owner.m_events.failed(recording, notAvailable);
            return;
        }
        // A recording begun while another is still open ends the old utterance without a final
        // result.
        if (m_inUtterance)
            ps_end_utt(m_decoder);
        m_inUtterance = ps_start_utt(m_decoder) >= 0;
        m_current = m_inUtterance ? recording : 0;
        m_lastText.clear();
        if (!m_inUtterance)
            m_owner.m_events.failed(recording, notAvailable);
    }

    quint64 current() const { return m_current; }

    void feed(const QVector<qint16>& samples) {
        if (!m_inUtterance || samples.isEmpty())
            return;
        // Partial hypotheses follow each fed batch; publish(false) reports only a text that
        // differs from the last one.
        ps_process_raw(m_decoder, samples.constData(), size_t(samples.size()), FALSE, FALSE);
        publish(false);
    }

    void finish(quint64 recording, const QVector<qint16>& remaining) {
        // A finish for any recording but the current one is ignored, so a late endAudio of an
        // earlier recording cannot close a newer utterance.
        if (m_current != recording || !m_inUtterance)
            return;
        feed(remaining);
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        // The final result is always sent, even when its text equals the last partial one.
        publish(true);
        m_current = 0;
    }

    void cancel(quint64 recording) {
        if (m_current != recording || !m_inUtterance)
            return;
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        m_current = 0;
    }

private:
    bool ensureDecoder() {
        if (m_decoder)
            return true;
        // A failed set-up is not retried, so every later begin fails at once.
        if (m_setupFailed)
            return false;
        QElapsedTimer timer;
        timer.start();
        // The library writes a page of set-up details to stderr unless told not to.
        err_set_logfp(nullptr);
        const ModelFiles files = modelFiles(m_config.modelDirectory);
        const QByteArray hmm = QFile::encodeName(files.acousticModel);
        const QByteArray dict = QFile::encodeName(files.dictionary);
        const bool grammar = !m_config.grammarFile.isEmpty();
        const QByteArray search = QFile::encodeName(grammar ? m_config.grammarFile : files.languageModel);
        cmd_ln_t* config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                        grammar ? "-jsgf" : "-lm", search.constData(), nullptr);
        if (config) {
            m_decoder = ps_init(config);
            cmd_ln_free_r(config);
        }
        // m_loaded and m_setupMs are atomics because the owner reads them from its own thread.
        m_setupFailed = !m_decoder;
        m_setupMs = timer.elapsed();
        m_loaded = m_decoder != nullptr;
        return m_decoder;
    }

    void publish(bool final) {
        const char* hypothesis = ps_get_hyp(m_decoder, nullptr);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).simplified() : QString();
        // A null hypothesis reads as empty text, and whitespace is collapsed before comparing.
        if (!final && text == m_lastText)
            return;
        m_lastText = text;
        m_owner.m_events.resultChanged(m_current, text, final);
    }

    PocketSphinxRecognizer& m_owner;
    const PocketSphinxRecognizer::Config m_config;
    ps_decoder_t* m_decoder = nullptr;
    bool m_setupFailed = false;
    std::atomic<bool> m_loaded = false;
    std::atomic<qint64> m_setupMs = -1;
    bool m_inUtterance = false;
    quint64 m_current = 0;
    QString m_lastText;
};

QString PocketSphinxRecognizer::installedModelDirectory() {
    return QStringLiteral(BRIMWELL_SPEECH_MODEL_DIR);
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const Config& config, Events events)
    : m_config(config), m_events(std::move(events)) {
    m_thread.setObjectName(QStringLiteral("Speech recognition"));
}

// The decoder is deleted on its own thread through a blocking call, so the destructor waits for
// that before stopping the thread. The thread only runs once ensureThread() has made the decoder.
PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_decoder, [decoder = m_decoder] { delete decoder; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

bool PocketSphinxRecognizer::isAvailable() const {
    const ModelFiles files = modelFiles(m_config.modelDirectory);
    const QString search = m_config.grammarFile.isEmpty() ? files.languageModel : m_config.grammarFile;
    return QFileInfo(files.acousticModel + QStringLiteral("/mdef")).isFile() &&
           QFileInfo(files.dictionary).isFile() && QFileInfo(search).isFile();
}

bool PocketSphinxRecognizer::isDecoderLoaded() const {
    return m_decoder && m_decoder->isLoaded();
}

qint64 PocketSphinxRecognizer::setupMilliseconds() const {
    return m_decoder ? m_decoder->setupMilliseconds() : -1;
}

void PocketSphinxRecognizer::ensureThread() {
    if (m_thread.isRunning())
        return;
    // m_decoder stays null until this point, which appendAudio() and cancel() test for.
    m_decoder = new PocketSphinxDecoder(*this, m_config);
    m_decoder->moveToThread(&m_thread);
    m_thread.start();
}

void PocketSphinxRecognizer::prepare() {
    // When model files are missing, the thread is left unstarted.
    if (!isAvailable())
        return;
    ensureThread();
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder] { decoder->prepare(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::begin(quint64 recording) {
    ensureThread();
    {
        // Opening the recording here, before the decoder begins, lets appendAudio() gather audio
        // in the meantime; m_pending is cleared of anything left from before.
        QMutexLocker lock(&m_mutex);
        m_openRecording = recording;
        m_pending.clear();
    }
    QMetaObject::invokeMethod(
        m_decoder,
        [this, recording] {
            m_decoder->begin(recording);
            if (m_decoder->current() != recording) {
                // No decoder: nothing will take this recording's audio.
                QMutexLocker lock(&m_mutex);
                if (m_openRecording == recording) {
                    m_openRecording = 0;
                    m_pending.clear();
                }
                return;
            }
            process();
        },
        Qt::QueuedConnection);
}

void PocketSphinxRecognizer::appendAudio(quint64 recording, const QVector<qint16>& samples) {
    QMutexLocker lock(&m_mutex);
    if (recording != m_openRecording || !m_decoder)
        return;
    m_pending += samples;
    // Only one process() is queued at a time. For example, ten buffers arriving during a slow feed
    // are fed together by the next process().
    if (m_processQueued)
        return;
    // Audio arriving while the decoder is busy is gathered and fed in one go.
    m_processQueued = true;
    QMetaObject::invokeMethod(
        m_decoder, [this] { process(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::process() {
    QVector<qint16> samples;
    {
        QMutexLocker lock(&m_mutex);
        m_processQueued = false;
        if (m_openRecording == 0 || m_openRecording != m_decoder->current())
            return; // begin() of the open recording is still ahead and feeds it then
        samples.swap(m_pending);
    }
    m_decoder->feed(samples);
}

void PocketSphinxRecognizer::endAudio(quint64 recording) {
    QVector<qint16> remaining;
    {
        QMutexLocker lock(&m_mutex);
        if (recording != m_openRecording)
            return;
        // Later audio for this recording is dropped. A process() still queued finds no open
        // recording and returns, since the rest travels with finish.
        m_openRecording = 0;
        remaining.swap(m_pending);
    }
    // This is queued after any process() already queued, so the decoder sees all audio in order
    // before the utterance ends.
    QMetaObject::invokeMethod(
        m_decoder, [this, recording, remaining] { m_decoder->finish(recording, remaining); },
        Qt::QueuedConnection);
}

void PocketSphinxRecognizer::cancel(quint64 recording) {
    {
        QMutexLocker lock(&m_mutex);
        // Only the open recording's pending audio is dropped; the decoder ignores a cancel for any
        // recording other than its current one.
        if (recording == m_openRecording) {
            m_openRecording = 0;
            m_pending.clear();
        }
    }
    // Without a decoder nothing was begun, so there is nothing to cancel on the thread.
    if (m_decoder)
        QMetaObject::invokeMethod(
            m_decoder, [this, recording] { m_decoder->cancel(recording); }, Qt::QueuedConnection);
}
