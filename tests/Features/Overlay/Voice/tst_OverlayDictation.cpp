/*
 * Drives a real OverlayController, DraftController, NoteStore and VoiceManager, with fake audio
 * input, speech recogniser, permission gate and overlay panel, purely through notifications posted
 * on the test environment's centre. The two tests cover push-to-talk in two cases: with the
 * overlay already on the notes page, and with the overlay first appearing on the voice page. They
 * check the page switches, the microphone starts, the transcript in the draft, the editor focus
 * request and the later commit to a stored note.
 */
#include "FakeOverlayPanel.h"
#include "FakeVoice.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/OverlayController.h"
#include "Services/Voice/VoiceManager.h"

#include <QtTest>

// Push-to-talk through the overlay's root: the application's notifications drive the hand-off.
class OverlayDictationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pressWithTheOverlayShownDictatesIntoTheDraft();
    void pressWithTheOverlayHiddenOpensOnTheVoicePageAndRecords();

private:
    std::unique_ptr<OverlayController> makeOverlay(OverlayMode start);
    void post(const char* name) { m_env->center().post(QString::fromLatin1(name)); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DraftController> m_draft;
    std::unique_ptr<FakeAudioInput> m_input;
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    std::unique_ptr<FakePermissionGate> m_gate;
    std::unique_ptr<VoiceManager> m_voice;
    // Held by value and reassigned in init, so counters such as focusRequests start from a fresh
    // fake in each test.
    FakeOverlayPanel m_panel;
};

void OverlayDictationTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    m_input = std::make_unique<FakeAudioInput>();
    m_recognizer = std::make_unique<FakeSpeechRecognizer>();
    m_gate = std::make_unique<FakePermissionGate>();
    m_voice = std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_gate, m_env->clock());
    m_panel = FakeOverlayPanel();
}

// Objects are destroyed in reverse order of creation, so the voice manager goes before the fakes
// it was given and the draft controller before its store.
void OverlayDictationTest::cleanup() {
    m_voice.reset();
    m_gate.reset();
    m_recognizer.reset();
    m_input.reset();
    m_draft.reset();
    m_store.reset();
    m_env.reset();
}

std::unique_ptr<OverlayController> OverlayDictationTest::makeOverlay(OverlayMode start) {
    OverlayController::Dependencies dependencies{*m_draft, m_panel, m_env->center(), m_env->defaults(),
                                                 m_env->clock()};
    // The voice manager is set outside the braced fields. appear() runs before returning, so each
    // test starts with a shown overlay.
    dependencies.voice = m_voice.get();
    auto overlay = std::make_unique<OverlayController>(OverlayStart{start}, dependencies);
    overlay->appear();
    return overlay;
}

void OverlayDictationTest::pressWithTheOverlayShownDictatesIntoTheDraft() {
    auto overlay = makeOverlay(OverlayMode::notes);
    m_store->setCurrentDraft(QStringLiteral("Shopping"));
    post(NotificationName::voiceRecordingStart);
    QCOMPARE(overlay->mode(), OverlayMode::voice);
    QCOMPARE(m_input->starts.size(), 1);
    // confirmStart plays the device reporting that capture began. The result is tagged with that
    // capture so the recogniser attributes the words to it.
    m_input->confirmStart();
    m_recognizer->result(m_input->capture(), QStringLiteral("buy milk"));
    const int focusBefore = m_panel.focusRequests;
    post(NotificationName::voiceRecordingStop);
    QCOMPARE(overlay->mode(), OverlayMode::notes);
    QCOMPARE(overlay->previousMode(), OverlayMode::notes);
    // The transcript goes on a new line after the existing draft, with its first letter
    // capitalised.
    QCOMPARE(m_store->currentDraft(), QStringLiteral("Shopping\nBuy milk"));
    // After 500 ms of test time, the panel has been asked to focus again.
    m_env->clock().advance(500);
    QTRY_VERIFY(m_panel.focusRequests > focusBefore);
    QVERIFY(!m_input->isOpen());
    // The draft is stored and committed as typed text is.
    m_env->clock().advance(2000);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("Shopping\nBuy milk"));
}

void OverlayDictationTest::pressWithTheOverlayHiddenOpensOnTheVoicePageAndRecords() {
    // Appearing on the voice page starts a capture at once, without any start notification.
    auto overlay = makeOverlay(OverlayMode::voice);
    QCOMPARE(m_input->starts.size(), 1);
    m_input->confirmStart();
    QVERIFY(m_voice->isRecording());
    m_recognizer->result(m_input->capture(), QStringLiteral("call my mother"));
    post(NotificationName::voiceRecordingStop);
    QCOMPARE(overlay->mode(), OverlayMode::notes);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("Call my mother"));
}

// A GUI-less main is enough because nothing here shows widgets.
QTEST_GUILESS_MAIN(OverlayDictationTest)
#include "tst_OverlayDictation.moc"
