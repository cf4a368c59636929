#pragma once

#include "Features/Overlay/OverlayMode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class NoteStore;
class NotificationCenter;
class Timer;
class VoiceManager;

// Push-to-talk dictation into the draft, for one showing of the overlay. Holding the voice key
// opens the voice page, and the voice page coming up starts a recording; letting go puts the
// trimmed transcript at the end of the draft, returns to the notes page, gives the editor the
// keyboard, scrolls it to the end and asks the speech service to finish; a longer final transcript
// then takes the inserted words' place.
class VoiceHandOff : public QObject {
    Q_OBJECT
public:
    static constexpr int focusDelayMs = 100;
    static constexpr int scrollDelayMs = 50;
    static constexpr int guardTimeoutMs = 2000;

    // What the hand-off needs of the overlay's root.
    struct Overlay {
        std::function<OverlayMode()> mode;
        std::function<void(OverlayMode)> setMode; // leaves the page to go back to as it is
        std::function<void()> focusEditor;
    };

    VoiceHandOff(VoiceManager& voice, NoteStore& notes, NotificationCenter& center, Clock& clock,
                 Overlay overlay, QObject* parent = nullptr);
    ~VoiceHandOff() override;

    // voiceRecordingStart: the voice page comes up.
    void handleRecordingStart();
    // The overlay's page changed, or it came on screen already showing mode.
    void handleModeChange(OverlayMode mode);
    // voiceRecordingStop: the key was let go.
    void handleRecordingStop();

    // A release is being handled; another stop is held back meanwhile.
    bool isProcessing() const { return m_processing; }

private:
    void applyRefinedTranscript(const QString& inserted, qsizetype insertedAt,
                                const std::optional<QString>& finalText);
    void endProcessing();
    void postScroll();

    VoiceManager& m_voice;
    QPointer<VoiceManager> m_voiceGuard;
    NoteStore& m_notes;
    NotificationCenter& m_center;
    Overlay m_overlay;
    std::unique_ptr<Timer> m_focusTimer;
    std::unique_ptr<Timer> m_scrollTimer;
    std::unique_ptr<Timer> m_guardTimer;
    bool m_processing = false;
    // A release that came while the previous one was still being handled, with the voice page up:
    // it belongs to a newer press and is handled once the previous release is done.
    bool m_stopDeferred = false;
    // The voice page came up while the previous recording was still finishing.
    bool m_startDeferred = false;
    // This showing started the recording that runs, and has not let it go yet.
    bool m_recordingStarted = false;
};
