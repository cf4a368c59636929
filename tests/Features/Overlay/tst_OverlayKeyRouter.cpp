/*
 * Tests OverlayKeyRouter::route as a pure function of an OverlayKeyState and one key with its
 * modifiers, with no widgets involved. Each data row fills in the page, whether the explorer is
 * shown, whether a list has a selection, or the paste flags, and expects one OverlayKeyAction.
 * keyTable covers the note keys, page keys and application commands; escapeOnEveryPage covers the
 * Escape action on each page; paste covers the choice between a full paste, a text-only paste and
 * nothing. An expected none means the router leaves the key to the focused widget or the
 * application.
 */
#include "Features/Overlay/OverlayKeyRouter.h"

#include <QtTest>

// Both enums are used as data columns, which requires them to be registered metatypes.
Q_DECLARE_METATYPE(OverlayMode)
Q_DECLARE_METATYPE(OverlayKeyAction)

class OverlayKeyRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyTable_data();
    void keyTable();
    void escapeOnEveryPage_data();
    void escapeOnEveryPage();
    void paste_data();
    void paste();
};

namespace {
// Single-flag enum values. Where a column is typed Qt::KeyboardModifiers they are wrapped first
// (the row lambda's parameter, the casts in paste_data), since QTest checks that each streamed
// value has the column's exact type.
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;
} // namespace

void OverlayKeyRouterTest::keyTable_data() {
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<bool>("explorerShown");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<OverlayKeyAction>("expected");

    using A = OverlayKeyAction;
    using M = OverlayMode;
    // The lambda's typed parameters convert each argument to its column's exact type before
    // streaming.
    const auto row = [](const char* name, M mode, bool explorer, bool selection, int key,
                        Qt::KeyboardModifiers modifiers, A expected) {
        QTest::newRow(name) << mode << explorer << selection << key << modifiers << expected;
    };
    row("Ctrl+Return saves", M::notes, false, false, Qt::Key_Return, ctrl, A::save);
    row("Ctrl+keypad Enter saves", M::notes, false, false, Qt::Key_Enter, ctrl | Qt::KeypadModifier, A::save);
    row("Ctrl+Return saves beside the explorer", M::notes, true, false, Qt::Key_Return, ctrl, A::save);
    // Save is bound to the notes page only.
    row("Ctrl+Return off the notes page", M::todo, false, false, Qt::Key_Return, ctrl, A::none);
    // Modifiers must match exactly: adding Shift to Ctrl+Return gives none.
    row("Ctrl+Shift+Return is no save", M::notes, false, false, Qt::Key_Return, ctrl | shift, A::none);
    row("Ctrl+Down in recent list", M::notes, false, false, Qt::Key_Down, ctrl, A::selectNextNote);
    row("Ctrl+Up in recent list", M::notes, false, false, Qt::Key_Up, ctrl, A::selectPreviousNote);
    row("Ctrl+Down in explorer", M::notes, true, false, Qt::Key_Down, ctrl, A::selectNextNote);
    // In the explorer, Ctrl+Up and Ctrl+Down move through notes with or without a selection.
    row("Ctrl+Up in explorer", M::notes, true, true, Qt::Key_Up, ctrl, A::selectPreviousNote);
    // Return opens a note only while a list has a selection; without one it stays a new line in
    // the editor.
    row("Return with a selection opens", M::notes, false, true, Qt::Key_Return, none, A::openSelectedNote);
    row("keypad Enter with a selection opens", M::notes, false, true, Qt::Key_Enter, Qt::KeypadModifier,
        A::openSelectedNote);
    row("Return without selection is a new line", M::notes, false, false, Qt::Key_Return, none, A::none);
    row("Return in explorer with selection", M::notes, true, true, Qt::Key_Return, none, A::openSelectedNote);
    row("Return in explorer without selection", M::notes, true, false, Qt::Key_Return, none, A::none);
    // Shift+Return goes to the editor even with a selection.
    row("Shift+Return is the editor's", M::notes, false, true, Qt::Key_Return, shift, A::none);
    row("Ctrl+Backspace with a selection deletes", M::notes, false, true, Qt::Key_Backspace, ctrl,
        A::deleteSelectedNote);
    row("Ctrl+Backspace without selection is the editor's", M::notes, false, false, Qt::Key_Backspace, ctrl,
        A::none);
    row("Ctrl+Backspace in explorer with selection", M::notes, true, true, Qt::Key_Backspace, ctrl,
        A::deleteSelectedNote);
    // The Menu key and Shift+F10 open a note's actions only on the notes page and only with a
    // selection; otherwise the key is left to the widget.
    row("Menu key with a selection: the note's actions", M::notes, false, true, Qt::Key_Menu, none,
        A::noteActions);
    row("Shift+F10 in explorer with a selection", M::notes, true, true, Qt::Key_F10, shift, A::noteActions);
    row("Menu key without selection is the editor's menu", M::notes, false, false, Qt::Key_Menu, none,
        A::none);
    row("Shift+F10 without selection", M::notes, true, false, Qt::Key_F10, shift, A::none);
    row("F10 alone is no menu", M::notes, false, true, Qt::Key_F10, none, A::none);
    row("Menu key on another page is the page's", M::clipboardHistory, false, true, Qt::Key_Menu, none,
        A::none);
    row("Ctrl+F opens the explorer", M::notes, false, false, Qt::Key_F, ctrl, A::openExplorer);
    // Ctrl+F while the explorer is open still returns openExplorer, which renews the explorer
    // rather than closing it.
    row("Ctrl+F renews an open explorer", M::notes, true, false, Qt::Key_F, ctrl, A::openExplorer);
    row("Ctrl+F off the notes page", M::settings, false, false, Qt::Key_F, ctrl, A::none);
    // Ctrl+, has two actions: openSettings on the notes page, and the menu's settings command on
    // every other page, settings included.
    row("Ctrl+, on notes opens settings", M::notes, false, false, Qt::Key_Comma, ctrl, A::openSettings);
    row("Ctrl+, elsewhere is the menu command", M::todo, false, false, Qt::Key_Comma, ctrl, A::menuSettings);
    row("Ctrl+, on settings is the menu command", M::settings, false, false, Qt::Key_Comma, ctrl,
        A::menuSettings);
    row("Ctrl+/ on notes", M::notes, false, false, Qt::Key_Slash, ctrl, A::showShortcuts);
    // Ctrl+Shift+/ also shows the shortcuts, for layouts where typing / needs Shift.
    row("Ctrl+Shift+/ where / needs Shift", M::voice, false, false, Qt::Key_Slash, ctrl | shift,
        A::showShortcuts);
    // The router still returns showShortcuts on the shortcuts page; the key filter test expects
    // the page to stay as it is.
    row("Ctrl+/ on shortcuts page", M::shortcuts, false, false, Qt::Key_Slash, ctrl, A::showShortcuts);
    // The menu* actions apply on any page, unlike the notes-only actions above.
    row("Ctrl+N", M::notes, false, false, Qt::Key_N, ctrl, A::menuNewNote);
    row("Ctrl+N on to-do", M::todo, false, false, Qt::Key_N, ctrl, A::menuNewNote);
    row("Ctrl+O", M::notes, true, false, Qt::Key_O, ctrl, A::menuOpenExplorer);
    row("Ctrl+Down off the notes page", M::clipboardHistory, false, false, Qt::Key_Down, ctrl,
        A::menuRecentDown);
    row("Ctrl+L", M::screenshots, false, false, Qt::Key_L, ctrl, A::menuLockToolbar);
    // Undo, Redo and Quit are the application's commands alone.
    row("Ctrl+Z goes on", M::notes, false, false, Qt::Key_Z, ctrl, A::none);
    row("Ctrl+Shift+Z goes on", M::notes, false, false, Qt::Key_Z, ctrl | shift, A::none);
    row("Ctrl+Y goes on", M::todo, false, false, Qt::Key_Y, ctrl, A::none);
    row("Ctrl+Q goes on", M::notes, false, false, Qt::Key_Q, ctrl, A::none);
    // A plain letter is typed even while a list has a selection.
    row("plain letters are typed", M::notes, false, true, Qt::Key_A, none, A::none);
    // Ctrl+Alt+N is left to the global shortcut, so the router returns none.
    row("Ctrl+Alt+N is the global shortcut's", M::notes, false, false, Qt::Key_N, ctrl | Qt::AltModifier,
        A::none);
    row("Shift+Escape is nothing", M::notes, false, false, Qt::Key_Escape, shift, A::none);
}

void OverlayKeyRouterTest::keyTable() {
    QFETCH(OverlayMode, mode);
    QFETCH(bool, explorerShown);
    QFETCH(bool, selection);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(OverlayKeyAction, expected);

    // keyTable sets no paste flags; it relies only on the mode, explorer and selection fields.
    OverlayKeyState state;
    state.mode = mode;
    state.explorerShown = explorerShown;
    state.listHasSelection = selection;
    QCOMPARE(OverlayKeyRouter::route(state, key, modifiers), expected);
}

void OverlayKeyRouterTest::escapeOnEveryPage_data() {
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<bool>("explorerShown");
    QTest::addColumn<OverlayKeyAction>("expected");
    using A = OverlayKeyAction;
    QTest::newRow("notes") << OverlayMode::notes << false << A::dismiss;
    QTest::newRow("notes with explorer") << OverlayMode::notes << true << A::dismiss;
    QTest::newRow("settings") << OverlayMode::settings << false << A::backToNotes;
    QTest::newRow("shortcuts") << OverlayMode::shortcuts << false << A::backToNotes;
    QTest::newRow("clipboardHistory") << OverlayMode::clipboardHistory << false << A::dismiss;
    QTest::newRow("todo") << OverlayMode::todo << false << A::dismiss;
    QTest::newRow("voice") << OverlayMode::voice << false << A::backToNotes;
    QTest::newRow("screenshots") << OverlayMode::screenshots << false << A::backToNotes;
}

void OverlayKeyRouterTest::escapeOnEveryPage() {
    QFETCH(OverlayMode, mode);
    QFETCH(bool, explorerShown);
    QFETCH(OverlayKeyAction, expected);
    OverlayKeyState state;
    state.mode = mode;
    state.explorerShown = explorerShown;
    QCOMPARE(OverlayKeyRouter::route(state, Qt::Key_Escape, Qt::NoModifier), expected);
}

// Each row sets the three paste flags: whether Caps Lock is on, whether the desktop's bindings
// call the key Paste, and whether the overlay has something to paste with.
void OverlayKeyRouterTest::paste_data() {
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("capsLock");
    QTest::addColumn<bool>("pasteKey"); // the desktop's bindings call the key Paste
    // When false, no key yields a paste.
    QTest::addColumn<bool>("overlayPastes");
    QTest::addColumn<OverlayKeyAction>("expected");
    const auto paste = OverlayKeyAction::paste;
    const auto pasteText = OverlayKeyAction::pasteText;
    const auto nothing = OverlayKeyAction::none;
    const Qt::KeyboardModifiers control(ctrl);
    const Qt::KeyboardModifiers shifted(shift);
    // On the notes page, with Caps Lock off and the key recognised as Paste, Ctrl+V gives the full
    // paste that can also take pictures.
    QTest::newRow("Ctrl+V") << OverlayMode::notes << int(Qt::Key_V) << control << false << true << true
                            << paste;
    QTest::newRow("Ctrl+V, no one to paste")
        << OverlayMode::notes << int(Qt::Key_V) << control << false << true << false << nothing;
    // Caps Lock turns the same Ctrl+V into a text-only paste.
    QTest::newRow("Caps Lock on: text only")
        << OverlayMode::notes << int(Qt::Key_V) << control << true << true << true << pasteText;
    // Here pasteKey is false, so Ctrl+Shift+V is not taken as a paste.
    QTest::newRow("Ctrl+Shift+V") << OverlayMode::notes << int(Qt::Key_V) << (ctrl | shift) << false << false
                                  << true << nothing;
    // Shift+Insert is a text-only paste even on the notes page.
    QTest::newRow("Shift+Insert: text only")
        << OverlayMode::notes << int(Qt::Key_Insert) << shifted << false << true << true << pasteText;
    // Off the notes page, the full paste becomes a text-only paste.
    QTest::newRow("Ctrl+V off the notes page: text only")
        << OverlayMode::todo << int(Qt::Key_V) << control << false << true << true << pasteText;
    QTest::newRow("Shift+Insert off the notes page")
        << OverlayMode::settings << int(Qt::Key_Insert) << shifted << false << true << true << pasteText;
    QTest::newRow("off the notes page, no one to paste")
        << OverlayMode::todo << int(Qt::Key_V) << control << false << true << false << nothing;
}

// Only the mode and paste flags are set, so the explorer and selection fields play no part in
// these rows.
void OverlayKeyRouterTest::paste() {
    QFETCH(OverlayMode, mode);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, capsLock);
    QFETCH(bool, pasteKey);
    QFETCH(bool, overlayPastes);
    QFETCH(OverlayKeyAction, expected);

    OverlayKeyState state;
    state.mode = mode;
    state.capsLock = capsLock;
    state.pasteKey = pasteKey;
    state.overlayPastes = overlayPastes;
    QCOMPARE(OverlayKeyRouter::route(state, key, modifiers), expected);
}

// Starts only a core application; route needs no widgets or windows.
QTEST_GUILESS_MAIN(OverlayKeyRouterTest)
#include "tst_OverlayKeyRouter.moc"
