/*
 * Qt Test suite that drives an OverlayController against a TestEnvironment's clock, notification
 * center and settings defaults, a real NoteStore and DraftController, and a FakeOverlayPanel that
 * counts focus, interaction, show and hide requests. init builds a fresh environment for every
 * test. makeOverlay creates a controller and makes it appear. Tests then act through page
 * switches, posted notification names or key presses routed by OverlayKeyRouter, and check the
 * page, the page left, the panel counters, the toasts and the stored notes and drafts. Timed
 * effects are reached by advancing the environment clock, and deferred focus requests by
 * processing events. FakeNoteList stands in for the note lists and records the commands they
 * receive.
 */
#include "FakeOverlayPanel.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/NoteListKeyTarget.h"
#include "Features/Overlay/OverlayController.h"
#include "Platform/SettingsKeys.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Records each list command as a string in call order, so tests can compare the exact sequence.
// Selection is a plain flag that tests set directly.
class FakeNoteList final : public NoteListKeyTarget {
public:
    // The delta keeps its sign, so a move up is logged as "select -1".
    void selectNextNote(int delta) override { calls.append(QStringLiteral("select %1").arg(delta)); }
    void deleteSelectedNote() override { calls.append(QStringLiteral("delete")); }
    void openSelectedNote() override { calls.append(QStringLiteral("open")); }
    void offerSelectedNoteActions() override { calls.append(QStringLiteral("actions")); }
    // The list tests expect Return, Ctrl+Backspace, Menu and Shift+F10 to reach the list only
    // while this is true.
    bool hasSelection() const override { return selected; }
    void clearSelection() override { selected = false; }

    // Log of every command received, appended in order and never cleared by the fake itself.
    QStringList calls;
    // Starts false, so a fresh list has nothing selected until a test sets it.
    bool selected = false;
};

} // namespace

class OverlayControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsFromTheOpenersState();
    void switchingToTheShownPageChangesNothing();
    void switchBackReturnsToThePageLeft();
    void focusFollowsTheTargetPage_data();
    void focusFollowsTheTargetPage();
    void goingBackToTheScreenshotsPageTakesTheKeyboard();
    void pageNotifications_data();
    void pageNotifications();
    void notesOnlyNotificationsAreDroppedElsewhere();
    void pushToTalkShowsTheVoicePageUntilReleased_data();
    void pushToTalkShowsTheVoicePageUntilReleased();
    void toolbarLockTogglesOnEveryPage();
    void newNoteNotificationKeepsTypedTextAndForgetsDraft();
    void settingsCommitsPendingTypingAndClosesExplorer();
    void escapeOnEveryPage_data();
    void escapeOnEveryPage();
    void dismissStoresDraftThenHides();
    void dismissAfterShownAgainStoresButDoesNotHide();
    void replacedOverlayStillStoresTheDraft();
    void listKeysReachTheListShown_data();
    void listKeysReachTheListShown();
    void saveKeyShowsSavedToast();
    void typeEscapeTrayNewNoteTypeGivesTwoNotes();
    void everyShowStartsFresh();

private:
    // The controller gets its dependencies from the fixture's members, so it must be destroyed
    // before cleanup resets them. It is returned already appeared, and the panel counters keep
    // counting across every overlay made in one test.
    std::unique_ptr<OverlayController> makeOverlay(const OverlayStart& start = {});
    // Reads keyState at each press, so changes to the page, explorer or selection take effect on
    // the next key.
    void key(OverlayController& overlay, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Owns the clock, notification center and defaults that the store, draft controller and
    // overlay are built from.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DraftController> m_draft;
    // A value member, reset by assignment in init instead of being recreated.
    FakeOverlayPanel m_panel;
};

// Defaults are registered before the store and draft controller are built, so anything they read
// already has its registered value.
void OverlayControllerTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
    m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    // The draft controller shares this test's store, defaults and clock with the overlays made
    // later.
    m_draft = std::make_unique<DraftController>(
        DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
    m_panel = FakeOverlayPanel();
}

// Teardown runs in the reverse order of creation, so nothing outlives what it was built from.
void OverlayControllerTest::cleanup() {
    m_draft.reset();
    m_store.reset();
    m_env.reset();
}

std::unique_ptr<OverlayController> OverlayControllerTest::makeOverlay(const OverlayStart& start) {
    auto overlay = std::make_unique<OverlayController>(
        start, OverlayController::Dependencies{*m_draft, m_panel, m_env->center(), m_env->defaults(),
                                               m_env->clock()});
    overlay->appear();
    return overlay;
}

void OverlayControllerTest::key(OverlayController& overlay, int key, Qt::KeyboardModifiers modifiers) {
    overlay.perform(OverlayKeyRouter::route(overlay.keyState(), key, modifiers));
}

void OverlayControllerTest::startsFromTheOpenersState() {
    auto overlay = makeOverlay({OverlayMode::notes, OverlayMode::notes, true});
    QCOMPARE(overlay->mode(), OverlayMode::notes);
    QVERIFY(overlay->showExplorer());
    QVERIFY(overlay->isVisible());
    // Appearing on the notes page asks for focus at once, without waiting for the event loop.
    QCOMPARE(m_panel.focusRequests, 1); // appearing on the notes page focuses the editor

    auto todo = makeOverlay({OverlayMode::todo, OverlayMode::notes, false});
    QCOMPARE(todo->mode(), OverlayMode::todo);
    // Still 1: making the second overlay on the to-do page has added no focus request by this
    // point.
    QCOMPARE(m_panel.focusRequests, 1);
}

void OverlayControllerTest::switchingToTheShownPageChangesNothing() {
    auto overlay = makeOverlay({OverlayMode::todo});
    QSignalSpy previous(overlay.get(), &OverlayController::previousModeChanged);
    // Even after the event loop runs, switching to the page already shown emits no
    // previousModeChanged and asks for no focus.
    overlay->switchTo(OverlayMode::todo);
    QCoreApplication::processEvents();
    QCOMPARE(overlay->mode(), OverlayMode::todo);
    QCOMPARE(previous.count(), 0);
    QCOMPARE(m_panel.focusRequests, 0);
}

void OverlayControllerTest::switchBackReturnsToThePageLeft() {
    auto overlay = makeOverlay();
    overlay->switchTo(OverlayMode::todo);
    overlay->switchTo(OverlayMode::shortcuts);
    QCOMPARE(overlay->previousMode(), OverlayMode::todo);
    // Trace: notes, then to-do (page left is notes), then shortcuts (page left is to-do), and
    // switchBack lands on to-do.
    overlay->switchBack();
    QCOMPARE(overlay->mode(), OverlayMode::todo);
    // A second switchBack stays on to-do and does not bounce back to shortcuts.
    overlay->switchBack();
    QCOMPARE(overlay->mode(), OverlayMode::todo);
    overlay->switchToNotes();
    QCOMPARE(overlay->mode(), OverlayMode::notes);
    // switchToNotes records the page it leaves, so the page left is to-do.
    QCOMPARE(overlay->previousMode(), OverlayMode::todo);
}

// focusRequests counts editor focus and interactionRequests counts keyboard grants to the panel.
// Pages with a field get both. Settings, shortcuts and voice get neither.
void OverlayControllerTest::focusFollowsTheTargetPage_data() {
    QTest::addColumn<OverlayMode>("target");
    QTest::addColumn<int>("focusRequests");
    QTest::addColumn<int>("interactionRequests");
    QTest::newRow("clipboardHistory") << OverlayMode::clipboardHistory << 1 << 1;
    QTest::newRow("todo") << OverlayMode::todo << 1 << 1;
    QTest::newRow("settings") << OverlayMode::settings << 0 << 0;
    QTest::newRow("shortcuts") << OverlayMode::shortcuts << 0 << 0;
    QTest::newRow("voice") << OverlayMode::voice << 0 << 0;
    // No field of its own, but Escape needs the panel to have the keyboard.
    QTest::newRow("screenshots") << OverlayMode::screenshots << 0 << 1;
}

void OverlayControllerTest::focusFollowsTheTargetPage() {
    QFETCH(OverlayMode, target);
    QFETCH(int, focusRequests);
    QFETCH(int, interactionRequests);
    // Starting on the voice page leaves both counters at 0, so each row sees only the requests
    // caused by its switch.
    auto overlay = makeOverlay({OverlayMode::voice});
    overlay->switchTo(target);
    // Focus is deferred, so nothing is counted until the event loop runs.
    QCOMPARE(m_panel.focusRequests, 0); // on the next turn of the event loop
    QCoreApplication::processEvents();
    QCOMPARE(m_panel.focusRequests, focusRequests);
    QCOMPARE(m_panel.interactionRequests, interactionRequests);
}

// The settings page opened from the tray's menu over the screenshots page, and the menu's Settings
// again: the screenshots page comes back with the keyboard, for its Escape.
void OverlayControllerTest::goingBackToTheScreenshotsPageTakesTheKeyboard() {
    auto overlay = makeOverlay({OverlayMode::screenshots});
    const QString openSettings = QString::fromLatin1(NotificationName::overlayOpenSettings);
    // Posting a page's notification while that page is not shown opens it.
    m_env->center().post(openSettings);
    QCoreApplication::processEvents();
    QCOMPARE(overlay->mode(), OverlayMode::settings);
    const int before = m_panel.interactionRequests;
    m_env->center().post(openSettings);
    // The second post goes back to the screenshots page at once, before any events are processed,
    // while the keyboard grant waits for the event loop.
    QCOMPARE(overlay->mode(), OverlayMode::screenshots);
    QCoreApplication::processEvents();
    // before excludes the grants made while appearing and opening settings, so exactly one comes
    // from the return.
    QCOMPARE(m_panel.interactionRequests - before, 1);
}

void OverlayControllerTest::pageNotifications_data() {
    QTest::addColumn<OverlayMode>("start");
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<OverlayMode>("previousMode");
    using M = OverlayMode;
    using namespace NotificationName;
    // Turns the Latin-1 notification constants into a QStringList, so each row can list its posts
    // in order.
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* name : list)
            result.append(QString::fromLatin1(name));
        return result;
    };
    // Page notifications toggle: posting the name of the page shown goes back to the page left.
    // Three posts land on settings again with notes as the page left.
    QTest::newRow("settings opens") << M::notes << names({overlayOpenSettings}) << M::settings << M::notes;
    QTest::newRow("settings twice goes back")
        << M::notes << names({overlayOpenSettings, overlayOpenSettings}) << M::notes << M::notes;
    QTest::newRow("settings thrice opens again")
        << M::notes << names({overlayOpenSettings, overlayOpenSettings, overlayOpenSettings}) << M::settings
        << M::notes;
    QTest::newRow("to-do over settings") << M::settings << names({overlayOpenTodo}) << M::todo << M::settings;
    // Trace: settings then to-do (page left is settings); the second post returns to settings, and
    // the page left is also settings.
    QTest::newRow("to-do again returns to settings")
        << M::settings << names({overlayOpenTodo, overlayOpenTodo}) << M::settings << M::settings;
    QTest::newRow("shortcuts on shortcuts goes back")
        << M::notes << names({overlayShowShortcuts, overlayShowShortcuts}) << M::notes << M::notes;
    QTest::newRow("clipboard history")
        << M::voice << names({overlayOpenClipboardHistory}) << M::clipboardHistory << M::voice;
    QTest::newRow("screenshots") << M::notes << names({overlayOpenScreenshots}) << M::screenshots << M::notes;
}

void OverlayControllerTest::pageNotifications() {
    QFETCH(OverlayMode, start);
    QFETCH(QStringList, posts);
    QFETCH(OverlayMode, mode);
    QFETCH(OverlayMode, previousMode);
    // Posts are handled as they are sent, so the mode is checked without processing events.
    auto overlay = makeOverlay({start});
    for (const QString& name : posts)
        m_env->center().post(name);
    QCOMPARE(overlay->mode(), mode);
    QCOMPARE(overlay->previousMode(), previousMode);
}

// Away from the notes page, navigation, explorer, new-note and copied-toast notifications must
// change nothing, including the typed draft.
void OverlayControllerTest::notesOnlyNotificationsAreDroppedElsewhere() {
    FakeNoteList recent;
    m_store->setCurrentDraft(QStringLiteral("keep me"));
    auto overlay = makeOverlay({OverlayMode::todo});
    overlay->setRecentNotes(&recent);
    using namespace NotificationName;
    for (const char* name :
         {overlayNavigateDown, overlayOpenExplorer, overlayNewNote, overlayShowCopiedToast})
        m_env->center().post(QString::fromLatin1(name));
    QVERIFY(recent.calls.isEmpty());
    QVERIFY(!overlay->showExplorer());
    QVERIFY(!overlay->toasts().isCopiedVisible());
    QCOMPARE(m_store->currentDraft(), QStringLiteral("keep me"));

    overlay->switchToNotes();
    m_env->center().post(QString::fromLatin1(overlayNavigateDown));
    m_env->center().post(QString::fromLatin1(overlayShowCopiedToast));
    // On the notes page with no explorer, navigate down reaches the recent list as a move of 1.
    QCOMPARE(recent.calls, QStringList{QStringLiteral("select 1")});
    QVERIFY(overlay->toasts().isCopiedVisible());
    // 1500 ms on the clock is enough for the copied toast to hide.
    m_env->clock().advance(1500);
    QVERIFY(!overlay->toasts().isCopiedVisible());

    m_env->center().post(QString::fromLatin1(overlayOpenExplorer));
    QVERIFY(overlay->showExplorer());
    // With the explorer shown, navigate down no longer reaches the recent list, so its log stays
    // at one entry.
    m_env->center().post(QString::fromLatin1(overlayNavigateDown)); // the explorer is shown
    QCOMPARE(recent.calls.size(), 1);
}

// A press shows the voice page and keeps the page left. A release always ends on the notes page
// with notes as the page left, plus one focus request. The exception is a release already on notes
// with no press, which changes nothing.
void OverlayControllerTest::pushToTalkShowsTheVoicePageUntilReleased_data() {
    QTest::addColumn<OverlayMode>("start");
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<OverlayMode>("previousMode");
    QTest::addColumn<int>("focusRequests");
    using M = OverlayMode;
    const QString start = QString::fromLatin1(NotificationName::voiceRecordingStart);
    const QString stop = QString::fromLatin1(NotificationName::voiceRecordingStop);
    QTest::newRow("press on notes") << M::notes << QStringList{start} << M::voice << M::notes << 0;
    // The overlay opened on the voice page with notes as the page left, and the press keeps both.
    QTest::newRow("press on the voice page") << M::voice << QStringList{start} << M::voice << M::notes << 0;
    QTest::newRow("press and release on notes")
        << M::notes << QStringList{start, stop} << M::notes << M::notes << 1;
    QTest::newRow("release ends on notes, not on the page left")
        << M::todo << QStringList{start, stop} << M::notes << M::notes << 1;
    QTest::newRow("opened on the voice page, then released")
        << M::voice << QStringList{stop} << M::notes << M::notes << 1;
    QTest::newRow("a lost press ended on the settings page")
        << M::settings << QStringList{stop} << M::notes << M::notes << 1;
    QTest::newRow("release on notes changes nothing")
        << M::notes << QStringList{stop} << M::notes << M::notes << 0;
    // Two press and release pairs give two focus requests, one for each return to notes.
    QTest::newRow("two presses") << M::screenshots << QStringList{start, stop, start, stop} << M::notes
                                 << M::notes << 2;
}

void OverlayControllerTest::pushToTalkShowsTheVoicePageUntilReleased() {
    QFETCH(OverlayMode, start);
    QFETCH(QStringList, posts);
    QFETCH(OverlayMode, mode);
    QFETCH(OverlayMode, previousMode);
    QFETCH(int, focusRequests);
    // Checked again at the end: neither a press nor a release commits or clears the typed text.
    m_store->setCurrentDraft(QStringLiteral("typed before"));
    auto overlay = makeOverlay({start});
    // Excludes any focus request from appearing, so only the pushes are counted.
    const int focusBefore = m_panel.focusRequests;
    for (const QString& name : posts) {
        m_env->center().post(name);
        QCoreApplication::processEvents();
    }
    QCOMPARE(overlay->mode(), mode);
    QCOMPARE(overlay->previousMode(), previousMode);
    QCOMPARE(m_panel.focusRequests - focusBefore, focusRequests);
    QCOMPARE(m_store->currentDraft(), QStringLiteral("typed before"));
}

void OverlayControllerTest::toolbarLockTogglesOnEveryPage() {
    auto overlay = makeOverlay({OverlayMode::screenshots});
    // The registered default for the toolbar lock is true.
    QVERIFY(m_env->defaults().boolValue(SettingsKey::toolbarLocked));
    key(*overlay, Qt::Key_L, Qt::ControlModifier);
    // The fallback of true means a false result can only come from a stored value, so Ctrl+L did
    // write the flip.
    QVERIFY(!m_env->defaults().boolValue(SettingsKey::toolbarLocked, true));
    overlay->switchToNotes();
    // The same toggle arrives as a notification on the notes page and flips the stored value back
    // to true.
    m_env->center().post(QString::fromLatin1(NotificationName::overlayToggleToolbarLock));
    QVERIFY(m_env->defaults().boolValue(SettingsKey::toolbarLocked));
}

void OverlayControllerTest::newNoteNotificationKeepsTypedTextAndForgetsDraft() {
    auto overlay = makeOverlay({OverlayMode::notes, OverlayMode::notes, true});
    m_store->setCurrentDraft(QStringLiteral("half a thought"));
    m_env->clock().advanceSeconds(1.0);
    // Ctrl+N saves the typed text as a note, clears the current and stored drafts, drops the
    // editing note id and closes the explorer.
    key(*overlay, Qt::Key_N, Qt::ControlModifier); // the menu command posts overlayNewNote

    QVERIFY(!overlay->showExplorer());
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().text, QStringLiteral("half a thought"));
    QCOMPARE(m_store->currentDraft(), QString());
    QVERIFY(m_store->storedDraft().isEmpty());
    QVERIFY(!m_env->defaults().containsStored(SettingsKey::editingNoteId));
    m_env->clock().advanceSeconds(3.0);
    // Three more seconds add no note, so the text saved on Ctrl+N leaves no pending commit that
    // would save it again.
    QCOMPARE(m_store->notes().size(), 1);
}

void OverlayControllerTest::settingsCommitsPendingTypingAndClosesExplorer() {
    auto overlay = makeOverlay({OverlayMode::notes, OverlayMode::notes, true});
    m_store->setCurrentDraft(QStringLiteral("before settings"));
    m_env->clock().advanceSeconds(0.2);
    // Ctrl+comma opens settings and first commits the typing from 0.2 s earlier as a note and a
    // stored draft, then closes the explorer.
    key(*overlay, Qt::Key_Comma, Qt::ControlModifier);

    QCOMPARE(overlay->mode(), OverlayMode::settings);
    QVERIFY(!overlay->showExplorer());
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->storedDraft(), QStringLiteral("before settings"));
    QVERIFY(!m_draft->isCommitPending());
    m_env->clock().advanceSeconds(3.0);
    // The commit was not left pending, so waiting adds no second note.
    QCOMPARE(m_store->notes().size(), 1);
}

// Escape hides the overlay on notes, clipboard history and to-do. On the other pages it returns to
// notes and stays shown.
void OverlayControllerTest::escapeOnEveryPage_data() {
    QTest::addColumn<OverlayMode>("page");
    QTest::addColumn<bool>("hides");
    QTest::newRow("notes") << OverlayMode::notes << true;
    QTest::newRow("settings") << OverlayMode::settings << false;
    QTest::newRow("shortcuts") << OverlayMode::shortcuts << false;
    QTest::newRow("clipboardHistory") << OverlayMode::clipboardHistory << true;
    QTest::newRow("todo") << OverlayMode::todo << true;
    QTest::newRow("voice") << OverlayMode::voice << false;
    QTest::newRow("screenshots") << OverlayMode::screenshots << false;
}

void OverlayControllerTest::escapeOnEveryPage() {
    QFETCH(OverlayMode, page);
    QFETCH(bool, hides);
    auto overlay = makeOverlay({page});
    key(*overlay, Qt::Key_Escape);
    // The hide is delayed, so the clock must pass dismissDelayMs before the panel's hide count can
    // be checked.
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(m_panel.hides, hides ? 1 : 0);
    QCOMPARE(overlay->isVisible(), !hides);
    QCOMPARE(overlay->mode(), hides ? page : OverlayMode::notes);
}

void OverlayControllerTest::dismissStoresDraftThenHides() {
    auto overlay = makeOverlay();
    m_store->setCurrentDraft(QStringLiteral("x"));
    // 100 ms is before the draft's own 0.5 s store, so only the dismiss can store it here.
    m_env->clock().advance(100); // the 0.5 s store has not run yet
    overlay->dismissAnimated();
    // The controller reports hidden at once, while the panel hide and the draft store wait for the
    // fade.
    QVERIFY(!overlay->isVisible());
    m_env->clock().advance(OverlayController::dismissDelayMs - 1);
    QCOMPARE(m_panel.hides, 0);
    QVERIFY(m_store->storedDraft().isEmpty());
    // Both effects happen exactly at dismissDelayMs: nothing one millisecond earlier, both at the
    // delay.
    m_env->clock().advance(1);
    QCOMPARE(m_panel.hides, 1);
    QCOMPARE(m_store->storedDraft(), QStringLiteral("x"));
}

void OverlayControllerTest::dismissAfterShownAgainStoresButDoesNotHide() {
    auto overlay = makeOverlay();
    m_store->setCurrentDraft(QStringLiteral("y"));
    overlay->dismissAnimated();
    // Bumping shows stands for a new show during the fade. The test expects the draft stored but
    // the panel left shown.
    ++m_panel.shows; // shown again within the fade
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(m_panel.hides, 0);
    QCOMPARE(m_store->storedDraft(), QStringLiteral("y"));
}

void OverlayControllerTest::replacedOverlayStillStoresTheDraft() {
    auto overlay = makeOverlay();
    m_store->setCurrentDraft(QStringLiteral("z"));
    overlay->dismissAnimated();
    // Destroying the controller mid-fade stores the draft at once, checked before any time passes,
    // and the pending hide never reaches the panel.
    overlay.reset(); // a new show replaced the root view
    QCOMPARE(m_store->storedDraft(), QStringLiteral("z"));
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(m_panel.hides, 0);
}

// The same keys must reach the recent list or the explorer, whichever is shown, and never the
// other.
void OverlayControllerTest::listKeysReachTheListShown_data() {
    QTest::addColumn<bool>("explorerShown");
    QTest::newRow("recent notes") << false;
    QTest::newRow("explorer") << true;
}

void OverlayControllerTest::listKeysReachTheListShown() {
    QFETCH(bool, explorerShown);
    FakeNoteList recent;
    FakeNoteList explorer;
    auto overlay = makeOverlay({OverlayMode::notes, OverlayMode::notes, explorerShown});
    overlay->setRecentNotes(&recent);
    overlay->setExplorer(&explorer);
    FakeNoteList& shown = explorerShown ? explorer : recent;

    // With nothing selected, Return, Ctrl+Backspace, Menu and Shift+F10 leave no entry in the
    // list's log. The Ctrl+arrow moves are logged either way.
    key(*overlay, Qt::Key_Return); // nothing selected: the editor's new line
    key(*overlay, Qt::Key_Backspace, Qt::ControlModifier);
    key(*overlay, Qt::Key_Menu); // and the editor's own menu
    key(*overlay, Qt::Key_F10, Qt::ShiftModifier);
    key(*overlay, Qt::Key_Down, Qt::ControlModifier);
    key(*overlay, Qt::Key_Up, Qt::ControlModifier);
    // Takes effect on the next press because key() reads the key state each time.
    shown.selected = true;
    key(*overlay, Qt::Key_Return);
    key(*overlay, Qt::Key_Backspace, Qt::ControlModifier);
    key(*overlay, Qt::Key_Menu);
    key(*overlay, Qt::Key_F10, Qt::ShiftModifier);

    // Trace: Ctrl+Down and Ctrl+Up give select 1 and -1. With a selection, Return opens,
    // Ctrl+Backspace deletes, and Menu and Shift+F10 both offer actions.
    const QStringList expected = {QStringLiteral("select 1"), QStringLiteral("select -1"),
                                  QStringLiteral("open"),     QStringLiteral("delete"),
                                  QStringLiteral("actions"),  QStringLiteral("actions")};
    QCOMPARE(shown.calls, expected);
    QVERIFY((explorerShown ? recent : explorer).calls.isEmpty());
}

void OverlayControllerTest::saveKeyShowsSavedToast() {
    auto overlay = makeOverlay();
    // With an empty draft, Ctrl+Return shows no saved toast.
    key(*overlay, Qt::Key_Return, Qt::ControlModifier); // empty draft: nothing
    QVERIFY(!overlay->toasts().isSavedVisible());
    m_store->setCurrentDraft(QStringLiteral("save me"));
    key(*overlay, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(overlay->toasts().isSavedVisible());
    QCOMPARE(m_store->notes().size(), 1);
    // The saved toast lasts ToastModel::savedDurationMs, then hides.
    m_env->clock().advance(ToastModel::savedDurationMs);
    QVERIFY(!overlay->toasts().isSavedVisible());
}

// Type, Escape, New Note from the tray while hidden, type again: two separate notes.
void OverlayControllerTest::typeEscapeTrayNewNoteTypeGivesTwoNotes() {
    auto first = makeOverlay();
    m_store->setCurrentDraft(QStringLiteral("first thought"));
    m_env->clock().advanceSeconds(0.3);
    key(*first, Qt::Key_Escape);
    // 0.5 s after Escape on the notes page the panel has hidden once, with the first text kept as
    // a note.
    m_env->clock().advanceSeconds(0.5);
    QCOMPARE(m_panel.hides, 1);

    // Starting a new note while hidden, then replacing the overlay, makes the later typing a
    // separate note instead of an edit of the first.
    m_draft->startNewNoteForgettingDraft(); // the tray's New Note, then a fresh overlay
    ++m_panel.shows;
    first.reset();
    auto second = makeOverlay();
    m_store->setCurrentDraft(QStringLiteral("second thought"));
    // 2.5 s of clock is enough for the second text to be saved as its own note.
    m_env->clock().advanceSeconds(2.5);

    QCOMPARE(m_store->notes().size(), 2);
    QCOMPARE(m_store->notes().at(0).text, QStringLiteral("first thought"));
    QCOMPARE(m_store->notes().at(1).text, QStringLiteral("second thought"));
}

void OverlayControllerTest::everyShowStartsFresh() {
    // Counts autosave notices across both overlays.
    QSignalSpy notice(m_draft.get(), &DraftController::autosaveNoticeRequested);
    auto first = makeOverlay();
    first->openExplorer();
    first->switchTo(OverlayMode::todo);
    first->displayDeletedToast();
    // Typing on the first overlay is torn down with it and must not count toward the second
    // showing's notice.
    m_store->setCurrentDraft(QStringLiteral("a"));
    first.reset();

    auto second = makeOverlay();
    // Page, page left, explorer and deleted toast all return to their start values for a new
    // overlay.
    QCOMPARE(second->mode(), OverlayMode::notes);
    QCOMPARE(second->previousMode(), OverlayMode::notes);
    QVERIFY(!second->showExplorer());
    QVERIFY(!second->toasts().isDeletedVisible());
    m_store->setCurrentDraft(QStringLiteral("ab")); // the first change of a new showing starts tracking
    QCOMPARE(notice.count(), 0);
    m_store->setCurrentDraft(QStringLiteral("abc"));
    // The second change of the showing emits exactly one notice and makes the notice toast
    // visible.
    QCOMPARE(notice.count(), 1);
    QVERIFY(second->toasts().isAutosaveNoticeVisible());
}

// Creates the application object that processEvents and QSignalSpy rely on, then runs each test
// slot with init and cleanup around it.
QTEST_MAIN(OverlayControllerTest)
#include "tst_OverlayController.moc"
