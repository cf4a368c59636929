/*
 * Drives a real overlay view with typed keys and checks the state each key leaves behind, for
 * every page and for the notes page with and without the explorer. The data function adds one row
 * per page and key, each with an Outcome whose unset fields fall back to how the overlay was
 * opened. The test function opens the view on that page and types the key into whichever widget
 * would receive it. It then lets the fixture's clock pass the dismiss delay and compares one
 * description of the controller, settings, panel and store against the wanted one. A separate test
 * checks that a recording ShortcutRecorder keeps chords the overlay would otherwise act on. init
 * and cleanup build and tear down the fixture's overlay around every test and every data row.
 */
#include "OverlayViewFixture.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// What a key left behind. Unset fields mean "as the overlay was opened".
struct Outcome {
    // Compared through value_or(page), so rows set it only when the key leaves the page.
    std::optional<OverlayMode> mode = std::nullopt;     // unset: the page it was opened on
    // Unset means notes, because everyKeyOnEveryPage opens the view with notes as its second start
    // field.
    std::optional<OverlayMode> previous = std::nullopt; // unset: notes
    std::optional<bool> explorer = std::nullopt;        // unset: as it was opened
    // Defaults to true to match the toolbarLocked read, which treats a missing setting as locked.
    bool locked = true;
    // Checked against the fixture's panel hide count being above zero.
    bool hidden = false;
    int notes = 0;
    // Equals the draft that everyKeyOnEveryPage stores before opening, so rows that leave the
    // draft alone need not set it.
    QString draft = QStringLiteral("draft text");
};

// Gives each mode a fixed label for row names and for describe; "?" is reached only by a value
// outside the listed modes.
const char* pageName(OverlayMode mode) {
    switch (mode) {
    case OverlayMode::notes:
        return "notes";
    case OverlayMode::settings:
        return "settings";
    case OverlayMode::shortcuts:
        return "shortcuts";
    case OverlayMode::clipboardHistory:
        return "clipboardHistory";
    case OverlayMode::todo:
        return "todo";
    case OverlayMode::voice:
        return "voice";
    case OverlayMode::screenshots:
        return "screenshots";
    }
    return "?";
}

// Folds all seven observations into one string, so a single QCOMPARE failure prints every field of
// both the actual and the wanted state side by side.
QString describe(OverlayMode mode, OverlayMode previous, bool explorer, bool locked, bool hidden, int notes,
                 const QString& draft) {
    return QStringLiteral("page %1, back to %2, explorer %3, locked %4, hidden %5, %6 notes, draft \"%7\"")
        .arg(QLatin1String(pageName(mode)), QLatin1String(pageName(previous)))
        .arg(explorer)
        .arg(locked)
        .arg(hidden)
        .arg(notes)
        .arg(draft);
}

} // namespace

// Needed for Outcome to serve as a QTest data column through addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)

// Every key of the overlay, typed for real into the overlay's window, on every page: the keys of
// the notes page, the page keys, the application's commands and Escape, each doing what it does on
// that page and nothing elsewhere.
class OverlayKeyFilterTest : public QObject, protected OverlayViewFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyKeyOnEveryPage_data();
    void everyKeyOnEveryPage();
    void shortcutRecorderReceivesChordsAsTyped();

private:
    OverlayView& show(const OverlayStart& start);
    QWidget* keyTarget() const;
};

void OverlayKeyFilterTest::init() {
    setUpOverlay();
}

void OverlayKeyFilterTest::cleanup() {
    tearDownOverlay();
}

// On the notes page without the explorer, the editor is focused so typed keys reach it;
// processEvents lets focus and layout settle before any key is sent.
OverlayView& OverlayKeyFilterTest::show(const OverlayStart& start) {
    makeView(start);
    if (start.mode == OverlayMode::notes && !start.showExplorer)
        m_view->notesSurface()->editorHost()->editorWidget()->setFocus();
    QCoreApplication::processEvents();
    return *m_view;
}

// Picks the widget a real keystroke would reach: the focus widget, if it is visible and inside the
// overlay's window. Otherwise it picks the current page, e.g. on a page where nothing holds focus.
QWidget* OverlayKeyFilterTest::keyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == m_view.get() && focus->isVisible())
        return focus;
    return m_view->currentPage();
}

void OverlayKeyFilterTest::everyKeyOnEveryPage_data() {
    QTest::addColumn<OverlayMode>("page");
    QTest::addColumn<bool>("explorer");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Outcome>("expected");

    using M = OverlayMode;
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Row names read like "notes with explorer: Ctrl+F keeps it open".
    const auto row = [](M page, bool explorer, const char* keys, int key, Qt::KeyboardModifiers modifiers,
                        Outcome expected) {
        QTest::addRow("%s%s: %s", pageName(page), explorer ? " with explorer" : "", keys)
            << page << explorer << key << modifiers << expected;
    };

    // The notes page with the editor.
    row(M::notes, false, "Ctrl+Return saves", Qt::Key_Return, ctrl, {.notes = 1});
    // Keypad Enter arrives with KeypadModifier added to Ctrl and must still save.
    row(M::notes, false, "Ctrl+keypad Enter saves", Qt::Key_Enter, ctrl | Qt::KeypadModifier, {.notes = 1});
    row(M::notes, false, "Ctrl+Down", Qt::Key_Down, ctrl, {});
    row(M::notes, false, "Ctrl+Up", Qt::Key_Up, ctrl, {});
    // With no list selection the editor handles the key itself and removes the last word: "draft
    // text" becomes "draft ".
    row(M::notes, false, "Ctrl+Backspace deletes a word", Qt::Key_Backspace, ctrl,
        {.draft = QStringLiteral("draft ")});
    row(M::notes, false, "Return is a new line", Qt::Key_Return, none,
        {.draft = QStringLiteral("draft text\n")});
    row(M::notes, false, "Ctrl+F searches", Qt::Key_F, ctrl, {.explorer = true});
    // The row expects the draft to have been stored as one note when settings opens.
    row(M::notes, false, "Ctrl+, opens settings", Qt::Key_Comma, ctrl, {.mode = M::settings, .notes = 1});
    row(M::notes, false, "Ctrl+/ shows the shortcuts", Qt::Key_Slash, ctrl, {.mode = M::shortcuts});
    // An empty QString: the draft is saved as a note and then cleared.
    row(M::notes, false, "Ctrl+N starts a new note", Qt::Key_N, ctrl, {.notes = 1, .draft = QString()});
    row(M::notes, false, "Ctrl+O opens the explorer", Qt::Key_O, ctrl, {.explorer = true});
    row(M::notes, false, "Ctrl+L unlocks", Qt::Key_L, ctrl, {.locked = false});
    row(M::notes, false, "Escape hides", Qt::Key_Escape, none, {.hidden = true});

    // The notes page with the explorer in place of the editor.
    row(M::notes, true, "Ctrl+Return saves", Qt::Key_Return, ctrl, {.notes = 1});
    // With the explorer already shown, Ctrl+F and Ctrl+O leave it open instead of toggling it
    // closed.
    row(M::notes, true, "Ctrl+F keeps it open", Qt::Key_F, ctrl, {});
    row(M::notes, true, "Ctrl+O keeps it open", Qt::Key_O, ctrl, {});
    // Leaving for settings also expects the explorer to be closed.
    row(M::notes, true, "Ctrl+, opens settings", Qt::Key_Comma, ctrl,
        {.mode = M::settings, .explorer = false, .notes = 1});
    row(M::notes, true, "Ctrl+/ shows the shortcuts", Qt::Key_Slash, ctrl, {.mode = M::shortcuts});
    row(M::notes, true, "Ctrl+N starts a new note", Qt::Key_N, ctrl,
        {.explorer = false, .notes = 1, .draft = QString()});
    row(M::notes, true, "Ctrl+L unlocks", Qt::Key_L, ctrl, {.locked = false});
    row(M::notes, true, "Escape hides", Qt::Key_Escape, none, {.hidden = true});

    // Every other page: the notes page's keys do nothing there; the page keys, Ctrl+L and Escape
    // work everywhere.
    for (M page : {M::settings, M::shortcuts, M::clipboardHistory, M::todo, M::voice, M::screenshots}) {
        row(page, false, "Ctrl+Return", Qt::Key_Return, ctrl, {});
        row(page, false, "Ctrl+Down", Qt::Key_Down, ctrl, {});
        row(page, false, "Ctrl+Up", Qt::Key_Up, ctrl, {});
        row(page, false, "Ctrl+Backspace", Qt::Key_Backspace, ctrl, {});
        row(page, false, "Return", Qt::Key_Return, none, {});
        row(page, false, "Ctrl+F", Qt::Key_F, ctrl, {});
        row(page, false, "Ctrl+N", Qt::Key_N, ctrl, {});
        row(page, false, "Ctrl+O", Qt::Key_O, ctrl, {});
        row(page, false, "Ctrl+L unlocks", Qt::Key_L, ctrl, {.locked = false});
        // Settings is the one page where Ctrl+, goes back to notes; everywhere else it opens
        // settings and records the page left as the one to go back to.
        if (page == M::settings)
            row(page, false, "Ctrl+, goes back", Qt::Key_Comma, ctrl, {.mode = M::notes});
        else
            row(page, false, "Ctrl+, opens settings", Qt::Key_Comma, ctrl,
                {.mode = M::settings, .previous = page, .notes = 1});
        // On the shortcuts page Ctrl+/ changes nothing, so previous stays at notes.
        if (page == M::shortcuts)
            row(page, false, "Ctrl+/ stays", Qt::Key_Slash, ctrl, {});
        else
            row(page, false, "Ctrl+/ shows the shortcuts", Qt::Key_Slash, ctrl,
                {.mode = M::shortcuts, .previous = page});
        if (page == M::clipboardHistory || page == M::todo)
            row(page, false, "Escape hides", Qt::Key_Escape, none, {.hidden = true});
        else
            row(page, false, "Escape returns to notes", Qt::Key_Escape, none,
                {.mode = M::notes, .previous = page});
    }
}

void OverlayKeyFilterTest::everyKeyOnEveryPage() {
    QFETCH(OverlayMode, page);
    QFETCH(bool, explorer);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Outcome, expected);

    // Set before show, so the editor opens holding the same text as Outcome's default draft.
    m_store->setCurrentDraft(QStringLiteral("draft text"));
    OverlayView& view = show({page, OverlayMode::notes, explorer});
    // The column holds an int, so it is cast back to Qt::Key for keyClick.
    QTest::keyClick(keyTarget(), Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
    // Advancing the fixture's clock by the dismiss delay lets a hide started by Escape complete,
    // so hidden reflects a finished dismissal.
    m_env->clock().advance(OverlayController::dismissDelayMs);

    const OverlayController& overlay = view.controller();
    // The same default of true as Outcome::locked, so an untouched setting compares as locked.
    const QString actual = describe(overlay.mode(), overlay.previousMode(), overlay.showExplorer(),
                                    m_env->defaults().boolValue(SettingsKey::toolbarLocked, true),
                                    m_panel.hides > 0, int(m_store->notes().size()), m_store->currentDraft());
    const QString wanted =
        describe(expected.mode.value_or(page), expected.previous.value_or(OverlayMode::notes),
                 expected.explorer.value_or(explorer), expected.locked, expected.hidden, expected.notes,
                 expected.draft);
    QCOMPARE(actual, wanted);
}

// A recorder is placed on the shortcuts page with its own ShortcutStore and HotkeyPause. The test
// then checks three chords typed while it records: one refused, one stored and one that only ends
// the recording.
void OverlayKeyFilterTest::shortcutRecorderReceivesChordsAsTyped() {
    OverlayView& view = show({OverlayMode::shortcuts});
    // While a recorder records, chords such as Ctrl+, and Escape are its own: none may be taken
    // from it. At rest it is a control like any other, and Escape closes the page.
    ShortcutStore store(m_env->defaults());
    HotkeyPause pause;
    // QPointer becomes null if the page deletes the recorder first, so the guard's delete then
    // does nothing.
    QPointer<ShortcutRecorder> recorder =
        new ShortcutRecorder(QLatin1String(ShortcutName::todo), store, pause, view.currentPage());
    const auto release = qScopeGuard([&recorder] { delete recorder; });
    recorder->show();
    recorder->setFocus();
    QCoreApplication::processEvents();
    // Ctrl+, is the overlay's own settings key: the recorder hears it and refuses it, and the
    // settings page does not open.
    QSignalSpy refused(recorder.data(), &ShortcutRecorder::chordRefused);
    // Each click starts a recording; the chord that follows is its own.
    recorder->click();
    QTest::keyClick(recorder, Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(view.controller().mode(), OverlayMode::shortcuts);
    recorder->click();
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(store.shortcut(QLatin1String(ShortcutName::todo)), QKeyCombination(Qt::CTRL | Qt::ALT | Qt::Key_K));
    recorder->click();
    QTest::keyClick(recorder, Qt::Key_Escape);
    // Advancing past the dismiss delay proves that no hide was scheduled by the Escape that ended
    // the recording.
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(view.controller().mode(), OverlayMode::shortcuts);
    QCOMPARE(m_panel.hides, 0);
    QVERIFY(!recorder->isRecording());
    QCOMPARE(QApplication::focusWidget(), recorder.data());

    // With recording over, the same Escape reaches the overlay and leaves the shortcuts page for
    // notes.
    QTest::keyClick(recorder, Qt::Key_Escape);
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(view.controller().mode(), OverlayMode::notes);
}

QTEST_MAIN(OverlayKeyFilterTest)
#include "tst_OverlayKeyFilter.moc"
