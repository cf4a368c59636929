#pragma once

// What the overlay's keys need of a note list on the notes page: the recent-notes list while the
// explorer is hidden, the notes explorer while it is shown. The overlay's one key router calls
// these; the lists implement them.
class NoteListKeyTarget {
public:
    virtual ~NoteListKeyTarget() = default;

    // Ctrl+Down (delta 1) and Ctrl+Up (delta -1).
    virtual void selectNextNote(int delta) = 0;
    // Ctrl+Backspace: the selected note goes to the recycle bin.
    virtual void deleteSelectedNote() = 0;
    // Return: opens the selected note.
    virtual void openSelectedNote() = 0;
    // The context-menu key or Shift+F10: the selected note's swipes as a menu (the list's view
    // shows it).
    virtual void offerSelectedNoteActions() = 0;

    // Whether a note the list shows is selected right now. Return, Ctrl+Backspace and the menu keys
    // reach the list only then; otherwise they stay ordinary editing keys of the focused text field.
    virtual bool hasSelection() const = 0;
    // The user went back to typing: a selection made with the keys or a click no longer claims
    // Return and Ctrl+Backspace.
    virtual void clearSelection() = 0;
};
