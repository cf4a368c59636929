#pragma once

#include "Services/Text/PictureSource.h"
#include "Services/Text/RecognitionWorker.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class Clock;
class FocusedTextField;
class NoteStore;
class Notifier;
class Pasteboard;
class QMimeData;
class Timer;
struct PasteboardSnapshot;

Q_DECLARE_LOGGING_CATEGORY(lcOcr)

// Turns pictures into text and puts the text where the user is working: into the overlay's draft
// while the overlay is on screen, else into the editable text field that has the keyboard, else on
// the clipboard with a desktop notice. Pictures come from the clipboard (Ctrl+V of a picture on the
// notes page, Ctrl+Meta+V anywhere in Brimwell) and from drops on the editor.
//
// Recognition runs on one thread of its own with one engine, both made at the first picture. Each
// picture has a time that grows with its size (timeoutMsFor) from the moment the engine begins on
// it (the engine's set-up at the first picture and the wait behind earlier pictures do not count);
// whichever comes first, its text or the end of that time, is reported once, on this object's
// thread, and the other is dropped.
class OCRHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool isReading READ isReading NOTIFY readingChanged)

public:
    // The time a picture has: 5 s, and 10 s more for each million pixels, so that a page (2400 by
    // 3000) has 77 s. The engine's time grows with the picture, and on a busy machine it gets a
    // share of one core.
    static constexpr int baseTimeoutMs = 5000;
    static constexpr int timeoutMsPerMegapixel = 10000;
    static int timeoutMsFor(QSize size);

    static constexpr char16_t statusIdle[] = u"Idle";
    static constexpr char16_t statusExtracting[] = u"Extracting\u2026";
    static constexpr char16_t statusTextPasted[] = u"Text pasted";
    static constexpr char16_t statusFailed[] = u"OCR failed";
    // What the user is told when a picture gives nothing to insert.
    static constexpr char16_t noTextNotice[] = u"No text found in the picture";
    static constexpr char16_t unreadableNotice[] = u"The picture could not be read";
    static constexpr char16_t tooLargeNotice[] = u"The picture is too large to read";
    static constexpr char16_t timeoutNotice[] = u"Text recognition took too long";

    enum class Destination { draft, focusedField, clipboard };
    Q_ENUM(Destination)

    struct Dependencies {
        NoteStore& store;
        Pasteboard& pasteboard;
        FocusedTextField& focusedField;
        Notifier& notifier;
        Clock& clock;
        std::function<bool()> isOverlayVisible;
        // Called on the recognition thread at the first picture (the application's loads the
        // text-recognition module there); empty: recognition is unavailable.
        RecognitionWorker::RecognizerFactory makeRecognizer;
    };

    using Completion = std::function<void()>;

    explicit OCRHandler(const Dependencies& dependencies, QObject* parent = nullptr);
    ~OCRHandler() override;

    QString statusMessage() const { return m_statusMessage; }
    // A dropped picture is being read or recognised; further drops are ignored meanwhile.
    bool isProcessing() const { return m_isProcessing; }
    // A picture is on its way to text: from process() until its text or failure is reported.
    bool isReading() const { return !m_pending.empty(); }
    // The recognition thread exists (it is made at the first picture).
    bool isRecognitionStarted() const { return m_worker.isStarted(); }

    // Ctrl+Meta+V: reads the clipboard off the interface thread (its owner may take seconds to
    // answer, or never) and, when it holds a picture, a file URL or text naming an existing file,
    // hands that to recognition; otherwise touches nothing. The key is used up either way. A
    // second press while the read is on its way adds nothing.
    void pastePictureFromKey();
    // Hands the clipboard's picture, else its file URLs, else the files its text names, to
    // recognition. The clipboard is read without blocking: another program's copy is fetched off
    // the interface thread.
    void processPasteboard();
    void processPasteboardContents(const PasteboardSnapshot& contents);
    // A drop on the editor: its picture, else its first file. Ignored while an earlier drop is
    // still being processed.
    void processDrop(const QMimeData* mimeData);
    // Recognises one picture and routes its text; completion runs exactly once, on this object's
    // thread, after the outcome was routed or reported.
    void process(const PictureSource& picture, Completion completion = {});

Q_SIGNALS:
    void statusMessageChanged(const QString& message);
    void isProcessingChanged(bool processing);
    void readingChanged(bool reading);
    void textRouted(const QString& text, OCRHandler::Destination destination);
    // A picture gave nothing to insert: no text was found in it ("No text found in the picture"),
    // it could not be read or was too large, recognition failed or took too long. The notice says
    // which, in one short line.
    void recognitionFailed(const QString& notice);

private:
    struct Pending {
        std::unique_ptr<Timer> timeout;
        int timeoutMs = 0; // the picture's time, known once the engine begins on it
        std::shared_ptr<std::atomic_bool> cancelled;
        PictureSource picture;
        Completion completion;
    };

    void startClock(quint64 id, QSize size);
    void deliver(quint64 id, const RecognitionWorker::Outcome& outcome);
    void timeOut(quint64 id);
    std::optional<Pending> takePending(quint64 id);
    void route(const QString& text);
    void handleFailure(const QString& description);
    void updateStatus(const QString& message);
    void setProcessing(bool processing);

    NoteStore& m_store;
    Pasteboard& m_pasteboard;
    FocusedTextField& m_focusedField;
    Notifier& m_notifier;
    Clock& m_clock;
    std::function<bool()> m_isOverlayVisible;
    RecognitionWorker m_worker;
    std::map<quint64, Pending> m_pending;
    quint64 m_nextId = 1;
    QString m_statusMessage = QString::fromUtf16(statusIdle);
    bool m_isProcessing = false;
    bool m_keyPasteInFlight = false;
};
