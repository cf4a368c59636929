#include "Features/Overlay/Voice/VoiceHandOff.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Voice/TranscriptRefinement.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Services/Voice/VoiceManager.h"

#include <QPointer>

VoiceHandOff::VoiceHandOff(VoiceManager& voice, NoteStore& notes, NotificationCenter& center, Clock& clock,
                           Overlay overlay, QObject* parent)
    : QObject(parent), m_voice(voice), m_voiceGuard(&voice), m_notes(notes), m_center(center),
      m_overlay(std::move(overlay)), m_focusTimer(clock.createTimer()), m_scrollTimer(clock.createTimer()),
      m_guardTimer(clock.createTimer()) {
    connect(m_focusTimer.get(), &Timer::timeout, this, [this] {
        m_overlay.focusEditor();
        m_scrollTimer->start(scrollDelayMs);
    });
    connect(m_scrollTimer.get(), &Timer::timeout, this, &VoiceHandOff::postScroll);
    connect(m_guardTimer.get(), &Timer::timeout, this, &VoiceHandOff::endProcessing);
}

VoiceHandOff::~VoiceHandOff() {
    // The overlay went before the key was let go: the microphone does not stay on without a page.
    // (At exit the speech service may already be gone.)
    // Only a recording this showing started: a newer showing may be starting its own.
    if (m_voiceGuard && m_recordingStarted && !m_processing &&
        (m_voice.isRecording() || m_voice.isStarting()))
        m_voice.stopRecording();
}

void VoiceHandOff::handleRecordingStart() {
    m_overlay.setMode(OverlayMode::voice);
}

void VoiceHandOff::handleModeChange(OverlayMode mode) {
    if (mode != OverlayMode::voice)
        return;
    if (m_voice.isFinishing()) {
        m_startDeferred = true;
        return;
    }
    if (!m_voice.isRecording() && !m_voice.isStarting()) {
        m_recordingStarted = true;
        m_voice.startRecording();
    }
}

void VoiceHandOff::handleRecordingStop() {
    if (m_processing) {
        // A repeated release is dropped; one of a newer press waits for the previous to be done.
        if (m_overlay.mode() == OverlayMode::voice)
            m_stopDeferred = true;
        return;
    }
    m_processing = true;
    m_startDeferred = false;
    m_recordingStarted = false;
    const QString text = m_voice.transcribedText().trimmed();
    if (text.isEmpty()) {
        m_voice.stopRecording();
        m_overlay.setMode(OverlayMode::notes);
        m_processing = false;
        return;
    }
    const TranscriptRefinement::Insertion insertion =
        TranscriptRefinement::insert(m_notes.currentDraft(), text);
    m_notes.setCurrentDraft(insertion.draft);
    m_overlay.setMode(OverlayMode::notes);
    m_focusTimer->start(focusDelayMs);
    QPointer<VoiceHandOff> self(this);
    m_voice.finishRecordingInBackground(
        text, [self, text, at = insertion.offset](const std::optional<QString>& final) {
            if (self)
                self->applyRefinedTranscript(text, at, final);
        });
    m_guardTimer->start(guardTimeoutMs);
}

void VoiceHandOff::applyRefinedTranscript(const QString& inserted, qsizetype insertedAt,
                                          const std::optional<QString>& finalText) {
    if (finalText) {
        if (const auto refined =
                TranscriptRefinement::refine(m_notes.currentDraft(), inserted, insertedAt, *finalText)) {
            m_notes.setCurrentDraft(*refined);
            postScroll();
        }
    }
    // Finishing is over, whatever came of it: the next release is handled.
    endProcessing();
}

void VoiceHandOff::endProcessing() {
    m_guardTimer->stop();
    if (!m_processing)
        return;
    m_processing = false;
    // Whatever a newer press left waiting runs on the next turn, outside the speech service's call.
    QPointer<VoiceHandOff> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            if (std::exchange(self->m_stopDeferred, false)) {
                self->m_startDeferred = false;
                self->handleRecordingStop();
            } else if (std::exchange(self->m_startDeferred, false)) {
                self->handleModeChange(self->m_overlay.mode());
            }
        },
        Qt::QueuedConnection);
}

void VoiceHandOff::postScroll() {
    m_center.post(QString::fromLatin1(NotificationName::scrollTextEditorToEnd));
}
