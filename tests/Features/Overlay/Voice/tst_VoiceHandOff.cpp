/*
 * Tests VoiceHandOff, which links push-to-talk to the overlay. On start it switches to the voice
 * page and starts the VoiceManager. On stop it inserts the transcript into the NoteStore draft,
 * returns to notes, schedules an editor focus and a scroll notification, and later refines the
 * insertion from the final transcript. The overlay is replaced by lambdas over m_mode and
 * m_focusRequests, and the test clock drives every delay, so tests step time to the exact
 * boundaries the class publishes. TranscriptRefinement::refine is tested on its own with table
 * data.
 */
#include "FakeVoice.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Voice/TranscriptRefinement.h"
#include "Features/Overlay/Voice/VoiceHandOff.h"
#include "Services/Voice/VoiceManager.h"

#include <QtTest>

class VoiceHandOffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refinement_data();
    void refinement();

    void releaseInsertsTheTranscript_data();
    void releaseInsertsTheTranscript();
    void releaseFollowsTheTimeline();
    void longerFinalTranscriptReplacesTheInsertedWords();
    void releaseWithNothingRecognisedOnlyReturns();
    void secondReleaseWithinTheGuardIsIgnored();
    void guardIsClearedWhenFinishingEnds();
    void pressOnTheVoicePageStartsNothing();
    void pressWhileFinishingRecordsOnceFinished();
    void quickPressWhileFinishingIsNotLost();
    void overlayShownOnTheVoicePageRecords();
    void overlayGoingAwayTurnsTheMicrophoneOff();

private:
    void makeHandOff(OverlayMode start = OverlayMode::notes);
    // The key goes down: the voice page comes up and the microphone starts.
    quint64 press();
    void say(const QString& words);
    QStringList scrolls() {
        // takePosted empties the queue, so each call counts only scrolls posted since the previous
        // call or since setup.
        return m_env->takePosted().filter(QString::fromLatin1(NotificationName::scrollTextEditorToEnd));
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_notes;
    std::unique_ptr<FakeAudioInput> m_input;
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    std::unique_ptr<FakePermissionGate> m_gate;
    std::unique_ptr<VoiceManager> m_voice;
    std::unique_ptr<VoiceHandOff> m_handOff;
    OverlayMode m_mode = OverlayMode::notes;
    int m_focusRequests = 0;
};

void VoiceHandOffTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    m_input = std::make_unique<FakeAudioInput>();
    m_recognizer = std::make_unique<FakeSpeechRecognizer>();
    m_gate = std::make_unique<FakePermissionGate>();
    m_voice = std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_gate, m_env->clock());
    m_focusRequests = 0;
}

void VoiceHandOffTest::cleanup() {
    m_handOff.reset();
    m_voice.reset();
    m_gate.reset();
    m_recognizer.reset();
    m_input.reset();
    m_notes.reset();
    m_env.reset();
}

void VoiceHandOffTest::makeHandOff(OverlayMode start) {
    m_mode = start;
    VoiceHandOff::Overlay overlay;
    overlay.mode = [this] { return m_mode; };
    // Setting the current mode again does nothing, so handleModeChange sees only real changes, as
    // it would from the overlay.
    overlay.setMode = [this](OverlayMode mode) {
        if (mode == m_mode)
            return;
        m_mode = mode;
        m_handOff->handleModeChange(mode);
    };
    overlay.focusEditor = [this] { ++m_focusRequests; };
    m_handOff = std::make_unique<VoiceHandOff>(*m_voice, *m_notes, m_env->center(), m_env->clock(), overlay);
    // m_mode already equals start, so setMode would skip it. A start other than notes is therefore
    // reported directly; on the voice page this begins a recording.
    if (start != OverlayMode::notes)
        m_handOff->handleModeChange(start);
    // Drains notifications posted during setup, so scrolls() counts only those caused by the test.
    m_env->takePosted();
}

quint64 VoiceHandOffTest::press() {
    m_handOff->handleRecordingStart();
    // confirmStart plays the device reporting that capture began. The returned capture id is what
    // recogniser results must carry.
    m_input->confirmStart();
    return m_input->capture();
}

void VoiceHandOffTest::say(const QString& words) {
    // Results are tagged with the latest start so they reach the recording currently running.
    m_recognizer->result(m_input->starts.last(), words);
}

void VoiceHandOffTest::refinement_data() {
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("insertedAt");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("expected"); // null: unchanged, nothing posted

    // insertedAt is where the earlier transcript went: "Shopping\n" is 9 characters, so index 9
    // starts "buy milk". A longer final transcript replaces those words in place, keeping any text
    // typed after them.
    QTest::newRow("the draft ends with the insertion") << "Shopping\nbuy milk"
                                                       << "buy milk" << 9 << "buy milk and eggs"
                                                       << "Shopping\nbuy milk and eggs";
    QTest::newRow("typed after the insertion") << "Shopping\nbuy milk now"
                                               << "buy milk" << 9 << "buy milk and eggs"
                                               << "Shopping\nbuy milk and eggs now";
    // With the insertion gone, only the part the final adds, " and eggs", is appended.
    QTest::newRow("the insertion was deleted") << "Shopping"
                                               << "buy milk" << 9 << "buy milk and eggs"
                                               << "Shopping and eggs";
    QTest::newRow("earlier typed text at the end stays") << "milk shake\nmilk"
                                                         << "milk" << 11 << "milk tea"
                                                         << "milk shake\nmilk tea";
    // Index 0 marks the first "milk", so that one is refined even though the second line also
    // begins with it.
    QTest::newRow("later typed text stays: milk shake") << "milk\nmilk shake"
                                                        << "milk" << 0 << "milk tea"
                                                        << "milk tea\nmilk shake";
    // Index 11 falls inside "shake", so the recorded position no longer matches. The expected text
    // shows the last occurrence, on the second line, being refined.
    QTest::newRow("typed before the insertion: its last occurrence") << "Fresh milk shake\nmilk please"
                                                                     << "milk" << 11 << "milk tea"
                                                                     << "Fresh milk shake\nmilk tea please";
    // A longer final still yields a result, even when the draft comes out unchanged.
    QTest::newRow("nothing to add still counts") << "Shopping"
                                                 << "ab" << 9 << "abab"
                                                 << "Shopping";
    // These rows expect no result: a final that is no longer than the insertion once trimmed, or
    // one that is empty, leaves the draft alone.
    QTest::newRow("same length, other case") << "Buy milk"
                                             << "Buy milk" << 0 << "buy milk" << QString();
    QTest::newRow("shorter") << "buy milk"
                             << "buy milk" << 0 << "buy" << QString();
    QTest::newRow("same after trimming") << "buy milk"
                                         << "buy milk" << 0 << "  buy milk\n"
                                         << QString();
    QTest::newRow("empty") << "buy milk"
                           << "buy milk" << 0 << "" << QString();
    QTest::newRow("longer in letters, not in bytes")
        << "cafe"
        << "cafe" << 0 << QString::fromUtf8("cafe\xCC\x81") << QString();
}

void VoiceHandOffTest::refinement() {
    QFETCH(QString, draft);
    QFETCH(QString, inserted);
    QFETCH(int, insertedAt);
    QFETCH(QString, final);
    QFETCH(QString, expected);
    // refine depends only on the draft, the inserted words, their index and the final transcript,
    // so no hand-off is needed here.
    const std::optional<QString> refined = TranscriptRefinement::refine(draft, inserted, insertedAt, final);
    if (expected.isNull()) {
        QVERIFY(!refined);
        return;
    }
    QVERIFY(refined);
    QCOMPARE(*refined, expected);
}

void VoiceHandOffTest::releaseInsertsTheTranscript_data() {
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty draft") << QString() << "Buy milk";
    QTest::newRow("draft with text") << "Shopping"
                                     << "Shopping\nBuy milk";
    QTest::newRow("draft ending in a space is kept as it is") << "Shopping "
                                                              << "Shopping \nBuy milk";
}

void VoiceHandOffTest::releaseInsertsTheTranscript() {
    QFETCH(QString, draft);
    QFETCH(QString, expected);
    makeHandOff();
    m_notes->setCurrentDraft(draft);
    press();
    // The spoken words are trimmed and capitalised. The separator is a newline unless the draft is
    // empty, and a trailing space in the draft is kept.
    say(QStringLiteral("  buy milk \n"));
    m_handOff->handleRecordingStop();
    QCOMPARE(m_notes->currentDraft(), expected);
    QCOMPARE(m_mode, OverlayMode::notes);
}

void VoiceHandOffTest::releaseFollowsTheTimeline() {
    makeHandOff();
    press();
    QCOMPARE(m_mode, OverlayMode::voice);
    QVERIFY(m_voice->isRecording());
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    QVERIFY(m_handOff->isProcessing());

    // Stopping one millisecond short of focusDelayMs and then adding the last millisecond pins the
    // focus request to exactly that delay.
    m_env->clock().advance(VoiceHandOff::focusDelayMs - 1);
    QCOMPARE(m_focusRequests, 0);
    m_env->clock().advance(1);
    QCOMPARE(m_focusRequests, 1);
    QVERIFY(scrolls().isEmpty());
    m_env->clock().advance(VoiceHandOff::scrollDelayMs);
    QCOMPARE(scrolls().size(), 1);
    // The microphone runs until the speech service's teardown.
    QVERIFY(m_input->isOpen());
    // Advancing through VoiceManager's end-audio and teardown delays, less 150 ms, closes the
    // microphone and ends processing, with the draft unchanged.
    m_env->clock().advance(VoiceManager::endAudioDelayMs + VoiceManager::teardownDelayMs - 150);
    QVERIFY(!m_input->isOpen());
    QVERIFY(!m_handOff->isProcessing());
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Buy milk"));
}

void VoiceHandOffTest::longerFinalTranscriptReplacesTheInsertedWords() {
    makeHandOff();
    m_notes->setCurrentDraft(QStringLiteral("Shopping"));
    const quint64 recording = press();
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    // After the end-audio delay, the final transcript arrives flagged as final, before teardown.
    // The scrolls call just before it clears earlier notifications, so the next count covers only
    // the refinement.
    m_env->clock().advance(VoiceManager::endAudioDelayMs);
    scrolls();
    m_recognizer->result(recording, QStringLiteral("buy milk and eggs"), true);
    m_env->clock().advance(VoiceManager::teardownDelayMs);
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Shopping\nBuy milk and eggs"));
    QCOMPARE(scrolls().size(), 1);
    QVERIFY(!m_handOff->isProcessing());
}

void VoiceHandOffTest::releaseWithNothingRecognisedOnlyReturns() {
    makeHandOff();
    m_notes->setCurrentDraft(QStringLiteral("Shopping"));
    press();
    // Whitespace alone counts as nothing recognised.
    say(QStringLiteral("   "));
    m_handOff->handleRecordingStop();
    QCOMPARE(m_mode, OverlayMode::notes);
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Shopping"));
    QVERIFY(!m_input->isOpen());
    QVERIFY(!m_voice->isRecording());
    QVERIFY(!m_handOff->isProcessing());
    // Even after the guard timeout, no delayed focus or scroll arrives.
    m_env->clock().advance(VoiceHandOff::guardTimeoutMs);
    QCOMPARE(m_focusRequests, 0);
    QVERIFY(scrolls().isEmpty());
    // The next press records again.
    press();
    QVERIFY(m_voice->isRecording());
}

void VoiceHandOffTest::secondReleaseWithinTheGuardIsIgnored() {
    makeHandOff();
    press();
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    // The duplicate stop arrives while the guard is up and must not insert the transcript a second
    // time.
    m_handOff->handleRecordingStop();
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Buy milk"));
    QCOMPARE(m_mode, OverlayMode::notes);
    m_env->clock().advance(VoiceHandOff::guardTimeoutMs);
    // processEvents lets any queued call run before the final check.
    QCoreApplication::processEvents();
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Buy milk"));
}

void VoiceHandOffTest::guardIsClearedWhenFinishingEnds() {
    makeHandOff();
    press();
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    // The final transcript is the same words: nothing to refine, and still the guard goes.
    m_env->clock().advance(VoiceManager::endAudioDelayMs + VoiceManager::teardownDelayMs);
    QVERIFY(!m_handOff->isProcessing());
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Buy milk"));
}

void VoiceHandOffTest::pressOnTheVoicePageStartsNothing() {
    makeHandOff();
    press();
    const QList<quint64> starts = m_input->starts;
    // A start while already recording on the voice page must not open another capture.
    m_handOff->handleRecordingStart();
    QCOMPARE(m_input->starts, starts);
    QCOMPARE(m_mode, OverlayMode::voice);
}

void VoiceHandOffTest::pressWhileFinishingRecordsOnceFinished() {
    makeHandOff();
    press();
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    m_env->clock().advance(200);
    // A press 200 ms into finishing shows the voice page but defers the microphone, so starts
    // stays at one.
    m_handOff->handleRecordingStart();
    QCOMPARE(m_mode, OverlayMode::voice);
    QCOMPARE(m_input->starts.size(), 1);
    // Taking off the 200 ms already spent makes the total equal end-audio plus teardown since the
    // stop, when the deferred start runs.
    m_env->clock().advance(VoiceManager::endAudioDelayMs + VoiceManager::teardownDelayMs - 200);
    QTRY_COMPARE(m_input->starts.size(), 2);
    m_input->confirmStart();
    say(QStringLiteral("and eggs"));
    m_handOff->handleRecordingStop();
    // The second transcript goes on its own line, capitalised, after the first.
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Buy milk\nAnd eggs"));
}

void VoiceHandOffTest::quickPressWhileFinishingIsNotLost() {
    makeHandOff();
    press();
    say(QStringLiteral("buy milk"));
    m_handOff->handleRecordingStop();
    m_env->clock().advance(100);
    // A tap of the key while the first release is still being handled.
    m_handOff->handleRecordingStart();
    // The stop follows the start before any capture opens, so no second recording starts and the
    // overlay returns to notes once finishing ends.
    m_handOff->handleRecordingStop();
    QCOMPARE(m_mode, OverlayMode::voice);
    m_env->clock().advance(VoiceManager::endAudioDelayMs + VoiceManager::teardownDelayMs);
    QTRY_COMPARE(m_mode, OverlayMode::notes);
    QVERIFY(!m_input->isOpen());
    QVERIFY(!m_handOff->isProcessing());
    QCOMPARE(m_input->starts.size(), 1);
}

void VoiceHandOffTest::overlayShownOnTheVoicePageRecords() {
    // Starting on the voice page records without a press.
    makeHandOff(OverlayMode::voice);
    QCOMPARE(m_input->starts.size(), 1);
    m_input->confirmStart();
    say(QStringLiteral("call my mother"));
    m_handOff->handleRecordingStop();
    QCOMPARE(m_notes->currentDraft(), QStringLiteral("Call my mother"));
    QCOMPARE(m_mode, OverlayMode::notes);
}

void VoiceHandOffTest::overlayGoingAwayTurnsTheMicrophoneOff() {
    makeHandOff();
    press();
    QVERIFY(m_input->isOpen());
    // Destroying the hand-off while recording closes the microphone and stops the voice manager.
    m_handOff.reset();
    QVERIFY(!m_input->isOpen());
    QVERIFY(!m_voice->isRecording());

    // A showing replaced by a newer one that is starting its own recording leaves that alone.
    makeHandOff();
    // The older hand-off stays alive while a newer one, starting on the voice page, begins its
    // recording. Destroying the older one must leave that start running.
    auto older = std::move(m_handOff);
    makeHandOff(OverlayMode::voice);
    QVERIFY(m_voice->isStarting());
    older.reset();
    QVERIFY(m_voice->isStarting());
    m_input->confirmStart();
    QVERIFY(m_voice->isRecording());
}

QTEST_GUILESS_MAIN(VoiceHandOffTest)
#include "tst_VoiceHandOff.moc"
