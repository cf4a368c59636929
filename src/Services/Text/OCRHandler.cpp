/*
 * Reads text out of pictures that come from the pasteboard, a paste key or a drop, and sends the
 * text where the user works. process() gives each picture an id, records it in m_pending and
 * submits it to the recognition worker. The worker's started signal arms that picture's timer, and
 * its finished signal calls deliver. Either deliver or timeOut takes the entry out through
 * takePending, and whichever comes second finds nothing and does nothing. Text goes to the note
 * draft when the overlay is visible, else to the focused field, else to the pasteboard with a
 * notification.
 */
#include "Services/Text/OCRHandler.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/Clock.h"
#include "Platform/FocusedTextField.h"
#include "Platform/Notifier.h"
#include "Platform/Pasteboard.h"
#include "Services/Text/PicturePaste.h"

#include <QMimeData>

Q_LOGGING_CATEGORY(lcOcr, "com.brimwell.app.OCR")

namespace {

// Only logged and shown as status; the user is told through timeoutNotice instead.
const QString timeoutDescription = QStringLiteral("OCR request timed out.");
const QString emptyResultDescription = QStringLiteral("No text detected in image.");

} // namespace

OCRHandler::OCRHandler(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(dependencies.store), m_pasteboard(dependencies.pasteboard),
      m_focusedField(dependencies.focusedField), m_notifier(dependencies.notifier),
      m_clock(dependencies.clock), m_isOverlayVisible(dependencies.isOverlayVisible),
      m_worker(dependencies.makeRecognizer) {
    connect(&m_worker, &RecognitionWorker::started, this, &OCRHandler::startClock);
    connect(&m_worker, &RecognitionWorker::finished, this, &OCRHandler::deliver);
}

OCRHandler::~OCRHandler() = default;

// Negative sides count as 0. Example: 2000 x 1500 is 3,000,000 pixels, so the limit is
// baseTimeoutMs plus 3 x timeoutMsPerMegapixel, cut to whole milliseconds by int().
int OCRHandler::timeoutMsFor(QSize size) {
    const qint64 pixels = qint64(std::max(0, size.width())) * qint64(std::max(0, size.height()));
    return baseTimeoutMs + int(pixels * timeoutMsPerMegapixel / 1'000'000);
}

void OCRHandler::pastePictureFromKey() {
    // A second press while the first read is on its way hands nothing more over.
    if (m_keyPasteInFlight)
        return;
    // Cleared in the read's callback, whatever the contents turn out to be.
    m_keyPasteInFlight = true;
    using Content = Pasteboard::Content;
    m_pasteboard.read(Content::Image | Content::Urls | Content::Text, this,
                      [this](const PasteboardSnapshot& contents) {
                          m_keyPasteInFlight = false;
                          // Unlike processPasteboard, a key press on contents without a usable
                          // picture changes no status and logs nothing.
                          if (PicturePaste::hasSupportedPayload(contents))
                              processPasteboardContents(contents);
                      });
}

void OCRHandler::processPasteboard() {
    using Content = Pasteboard::Content;
    m_pasteboard.read(Content::Image | Content::Urls | Content::Text, this,
                      [this](const PasteboardSnapshot& contents) { processPasteboardContents(contents); });
}

void OCRHandler::processPasteboardContents(const PasteboardSnapshot& contents) {
    // Every picture found is processed with no completion, so pasteboard work leaves
    // m_isProcessing alone and several pictures can be pending at once.
    const QList<PictureSource> pictures = PicturePaste::picturesToPaste(contents);
    if (pictures.isEmpty()) {
        updateStatus(QString::fromUtf16(statusFailed));
        qCCritical(lcOcr, "Pasteboard does not contain image or file URL payloads.");
        return;
    }
    for (const PictureSource& picture : pictures)
        process(picture);
}

void OCRHandler::processDrop(const QMimeData* mimeData) {
    if (!mimeData || mimeData->formats().isEmpty())
        return;
    // Only drops are held to one at a time; the completion passed below clears the flag after
    // delivery or timeout.
    if (m_isProcessing) {
        qCDebug(lcOcr, "OCR already processing, ignoring duplicate drop");
        return;
    }
    const std::optional<PictureSource> picture = PicturePaste::pictureToDrop(mimeData);
    if (!picture) {
        updateStatus(QString::fromUtf16(statusFailed));
        qCCritical(lcOcr, "No supported NSItemProvider payloads found.");
        return;
    }
    setProcessing(true);
    process(*picture, [this] { setProcessing(false); });
}

void OCRHandler::process(const PictureSource& picture, Completion completion) {
    updateStatus(QString::fromUtf16(statusExtracting));
    // Ids only grow, so an id taken out of m_pending is never reused by a later picture.
    const quint64 id = m_nextId++;
    // The timer is connected but not started here, and timeoutMs stays 0 until startClock; the
    // cancel flag is shared with the worker.
    Pending pending{m_clock.createTimer(), 0, std::make_shared<std::atomic_bool>(false), picture,
                    std::move(completion)};
    connect(pending.timeout.get(), &Timer::timeout, this, [this, id] { timeOut(id); });
    const auto cancelled = pending.cancelled;
    // Taken before the entry is added, so readingChanged(true) is emitted only when isReading()
    // was false before this picture.
    const bool wasReading = isReading();
    m_pending.emplace(id, std::move(pending));
    // Submitted only after the entry is in m_pending, so the worker's signals for this id find it.
    m_worker.submit(id, picture, cancelled);
    if (!wasReading)
        Q_EMIT readingChanged(true);
}

void OCRHandler::startClock(quint64 id, QSize size) {
    // Loading the engine and waiting behind other pictures are not this picture's time.
    if (const auto found = m_pending.find(id); found != m_pending.end()) {
        // The limit depends on the size the worker reports, so it cannot be set before the picture
        // is decoded.
        found->second.timeoutMs = timeoutMsFor(size);
        found->second.timeout->start(found->second.timeoutMs);
    }
}

std::optional<OCRHandler::Pending> OCRHandler::takePending(quint64 id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return std::nullopt;
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    // Stopping the timer keeps a finished picture from also timing out, and the erase makes the
    // later of timeOut and deliver find nothing.
    pending.timeout->stop();
    // Told before the outcome is routed, so the sign of reading is gone when the text arrives.
    if (!isReading())
        Q_EMIT readingChanged(false);
    return pending;
}

void OCRHandler::timeOut(quint64 id) {
    std::optional<Pending> pending = takePending(id);
    if (!pending)
        return;
    // Its outcome will be dropped; stop the engine rather than let it hold up the pictures behind.
    pending->cancelled->store(true);
    qCCritical(lcOcr, "OCR timed out after %fs.", pending->timeoutMs / 1000.0);
    handleFailure(timeoutDescription);
    Q_EMIT recognitionFailed(QString::fromUtf16(timeoutNotice));
    // Runs on timeout too, so a drop's processing flag is cleared even when no result ever comes.
    if (pending->completion)
        pending->completion();
}

void OCRHandler::deliver(quint64 id, const RecognitionWorker::Outcome& outcome) {
    // A picture whose time ran out was already reported: what it gives now goes nowhere.
    std::optional<Pending> pending = takePending(id);
    if (!pending)
        return;

    // Each decode failure sets the failed status, logs the picture's path or reason and emits the
    // matching notice; no text is routed.
    switch (outcome.decodeFailure) {
    case DecodedPicture::Failure::unreadableFile:
        updateStatus(QString::fromUtf16(statusFailed));
        qCCritical(lcOcr, "Unable to open image at %s.", qUtf8Printable(pending->picture.path));
        Q_EMIT recognitionFailed(QString::fromUtf16(unreadableNotice));
        break;
    case DecodedPicture::Failure::unreadablePicture:
        updateStatus(QString::fromUtf16(statusFailed));
        qCCritical(lcOcr, "Failed to convert NSImage (%s) into CGImage.",
                   qUtf8Printable(pending->picture.reason));
        Q_EMIT recognitionFailed(QString::fromUtf16(unreadableNotice));
        break;
    case DecodedPicture::Failure::tooLarge:
        updateStatus(QString::fromUtf16(statusFailed));
        qCCritical(
            lcOcr,
            "The picture (%s) is too large to read: more than %lld bytes, %lld pixels or a side over %d.",
            qUtf8Printable(pending->picture.reason), PictureSource::maxFileBytes, PictureSource::maxPixels,
            PictureSource::maxSide);
        Q_EMIT recognitionFailed(QString::fromUtf16(tooLargeNotice));
        break;
    case DecodedPicture::Failure::none:
        if (outcome.result.failed()) {
            handleFailure(outcome.result.error);
            Q_EMIT recognitionFailed(outcome.result.error);
        } else {
            // Lines are joined with newlines and trimmed, so a result made only of whitespace
            // counts as no text.
            const QString text = outcome.result.lines.join(QLatin1Char('\n')).trimmed();
            if (text.isEmpty()) {
                handleFailure(emptyResultDescription);
                Q_EMIT recognitionFailed(QString::fromUtf16(noTextNotice));
            } else {
                route(text);
            }
        }
        break;
    }
    // Runs after every outcome of a picture still pending, failures included.
    if (pending->completion)
        pending->completion();
}

void OCRHandler::route(const QString& text) {
    Destination destination = Destination::clipboard;
    // An unset overlay callback counts as a hidden overlay.
    if (m_isOverlayVisible && m_isOverlayVisible()) {
        const QString draft = m_store.currentDraft();
        // Example: a draft "a" and the text "b" give "a\nb"; an empty draft becomes just "b".
        m_store.setCurrentDraft(draft.isEmpty() ? text : draft + QLatin1Char('\n') + text);
        destination = Destination::draft;
    } else if (m_focusedField.insert(text)) {
        destination = Destination::focusedField;
    } else {
        m_pasteboard.setText(text);
        m_notifier.notify(QStringLiteral("OCR Complete"),
                          QStringLiteral("Recognized text copied to clipboard."));
    }
    updateStatus(QString::fromUtf16(statusTextPasted));
    Q_EMIT textRouted(text, destination);
}

void OCRHandler::handleFailure(const QString& description) {
    qCCritical(lcOcr, "OCR failed with error: %s", qUtf8Printable(description));
    updateStatus(QString::fromUtf16(statusFailed));
}

void OCRHandler::updateStatus(const QString& message) {
    // An unchanged message emits nothing, so repeated failures signal the status only once.
    if (m_statusMessage == message)
        return;
    m_statusMessage = message;
    Q_EMIT statusMessageChanged(message);
}

void OCRHandler::setProcessing(bool processing) {
    // Emits only on a real change, as updateStatus does.
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    Q_EMIT isProcessingChanged(processing);
}
