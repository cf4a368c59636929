#pragma once

#include "Features/Overlay/OverlayMode.h"

#include <Qt>

// Everything a key of the overlay can do. none: the key goes on to the focused widget.
enum class OverlayKeyAction {
    none,
    paste,              // Ctrl+V on the notes page: the overlay reads the clipboard and decides
    pasteText,          // any other paste key, on any page: the overlay reads the clipboard's text
    save,               // Ctrl+Return
    selectNextNote,     // Ctrl+Down, in the recent list or the explorer
    selectPreviousNote, // Ctrl+Up
    deleteSelectedNote, // Ctrl+Backspace
    openSelectedNote,   // Return
    noteActions,        // the context-menu key or Shift+F10: the selected note's swipes, as a menu
    openExplorer,       // Ctrl+F
    openSettings,       // Ctrl+, on the notes page
    showShortcuts,      // Ctrl+/
    nextRegion,         // F6: the keyboard to the next region of the page (note, toolbar, list)
    previousRegion,     // Shift+F6
    dismiss,            // Escape where it closes the overlay
    backToNotes,        // Escape where it returns to the notes page
    // The application's commands (AppCommands) as the overlay performs them while it is shown.
    menuSettings,     // the "Settings…" command (Ctrl+,) off the notes page
    menuNewNote,      // "New Note", Ctrl+N
    menuOpenExplorer, // "Open Explorer", Ctrl+O
    menuRecentDown,   // "Recent Down", Ctrl+Down where no list takes it
    menuLockToolbar,  // "Lock Toolbar", Ctrl+L
};

// The state of the overlay that decides what a key does.
struct OverlayKeyState {
    OverlayMode mode = OverlayMode::notes;
    bool explorerShown = false;
    // A note of the list the keys act on (explorer or recent notes) is selected.
    bool listHasSelection = false;
    bool capsLock = false;
    // The paste keys are the overlay's own: what the clipboard holds, a picture for text
    // recognition or text, is known only once it was read off the interface thread.
    bool overlayPastes = false;
    // The key is one the desktop's key bindings call Paste (Ctrl+V, Shift+Insert, ...).
    bool pasteKey = false;
};

// The overlay's one key table, in the order the keys are offered: the paste first, then
// the keys of the page shown (the notes page's own keys and each page's close key), then the
// application's menu commands the overlay performs itself, and last Escape. Every other key (Undo
// and Redo among them) goes on to the application's commands.
namespace OverlayKeyRouter {

OverlayKeyAction route(const OverlayKeyState& state, int key, Qt::KeyboardModifiers modifiers);

} // namespace OverlayKeyRouter
