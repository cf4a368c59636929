#include "Features/Overlay/OverlayKeyRouter.h"

#include "Features/Overlay/Shared/RowActions.h"
#include "Platform/AppCommands.h"

namespace OverlayKeyRouter {

namespace {

constexpr Qt::KeyboardModifiers relevantModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

OverlayKeyAction routePageKey(const OverlayKeyState& state, int key, Qt::KeyboardModifiers modifiers,
                              bool punctuationChord) {
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool plain = modifiers == Qt::NoModifier;

    if (state.mode == OverlayMode::notes) {
        if (ctrl && key == Qt::Key_Return)
            return OverlayKeyAction::save;
        if (ctrl && key == Qt::Key_Down)
            return OverlayKeyAction::selectNextNote;
        if (ctrl && key == Qt::Key_Up)
            return OverlayKeyAction::selectPreviousNote;
        // Without a selection these stay the editor's (and the search field's) own keys: a new
        // line, and deleting the previous word.
        if (ctrl && key == Qt::Key_Backspace && state.listHasSelection)
            return OverlayKeyAction::deleteSelectedNote;
        if (plain && key == Qt::Key_Return && state.listHasSelection)
            return OverlayKeyAction::openSelectedNote;
        // Without a selection the note's (or the search field's) own menu opens.
        if (RowActions::isMenuKey(key, modifiers) && state.listHasSelection)
            return OverlayKeyAction::noteActions;
        if (ctrl && key == Qt::Key_F)
            return OverlayKeyAction::openExplorer;
        if (punctuationChord && key == Qt::Key_Comma)
            return OverlayKeyAction::openSettings;
    }
    if (punctuationChord && key == Qt::Key_Slash)
        return OverlayKeyAction::showShortcuts;
    if (key == Qt::Key_F6 && (plain || modifiers == Qt::ShiftModifier))
        return plain ? OverlayKeyAction::nextRegion : OverlayKeyAction::previousRegion;

    if (plain && key == Qt::Key_Escape) {
        switch (state.mode) {
        case OverlayMode::settings:
        case OverlayMode::shortcuts:
            return OverlayKeyAction::backToNotes;
        case OverlayMode::clipboardHistory:
        case OverlayMode::todo:
            return OverlayKeyAction::dismiss;
        default:
            break;
        }
    }
    return OverlayKeyAction::none;
}

// The application's commands that the overlay performs itself while it is shown; the others (Undo,
// Redo, Quit, the picture paste) go on to the application.
OverlayKeyAction routeMenuCommand(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<AppCommands::Command> command =
        AppCommands::forKey(QKeyCombination(modifiers, Qt::Key(key)));
    if (!command)
        return OverlayKeyAction::none;
    switch (*command) {
    case AppCommands::Command::settings:
        return OverlayKeyAction::menuSettings;
    case AppCommands::Command::newNote:
        return OverlayKeyAction::menuNewNote;
    case AppCommands::Command::openExplorer:
        return OverlayKeyAction::menuOpenExplorer;
    case AppCommands::Command::recentDown:
        return OverlayKeyAction::menuRecentDown;
    case AppCommands::Command::lockToolbar:
        return OverlayKeyAction::menuLockToolbar;
    default:
        return OverlayKeyAction::none;
    }
}

} // namespace

OverlayKeyAction route(const OverlayKeyState& state, int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's Enter is Return.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    modifiers &= relevantModifiers;
    // "," and "/" need Shift on some keyboard layouts; the character decides, as for a menu.
    const bool punctuationChord = (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier;

    if (state.mode == OverlayMode::notes && key == Qt::Key_V && modifiers == Qt::ControlModifier &&
        !state.capsLock && state.overlayPastes)
        return OverlayKeyAction::paste;
    // Left to the focused field, the toolkit would ask the clipboard's owner for its text here.
    if (state.pasteKey && state.overlayPastes)
        return OverlayKeyAction::pasteText;

    if (const OverlayKeyAction action = routePageKey(state, key, modifiers, punctuationChord);
        action != OverlayKeyAction::none)
        return action;
    if (const OverlayKeyAction action = routeMenuCommand(key, modifiers); action != OverlayKeyAction::none)
        return action;

    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape)
        return state.mode == OverlayMode::notes ? OverlayKeyAction::dismiss : OverlayKeyAction::backToNotes;
    return OverlayKeyAction::none;
}

} // namespace OverlayKeyRouter
