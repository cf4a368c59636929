#pragma once

class Clock;
class Defaults;
class DraftController;
class NoteStore;
class NotificationCenter;
class OverlayAppearance;
class OverlayPanel;
class Sound;
class TodoStore;

// Everything the overlay's root view and its pages are given, built once by the composition root
// (AppServices) and handed to every fresh root view. A page takes the references it needs from
// here in its constructor; nothing below the root view looks anything up on its own. A new page's
// service is added here as one more reference.
struct OverlayContext {
    Defaults& defaults;
    Clock& clock;
    NotificationCenter& center;
    NoteStore& notes;
    DraftController& draft;
    TodoStore& todos;
    const Sound& sound;
    // The panel that shows the root view, and the look of its glass.
    OverlayPanel& panel;
    OverlayAppearance& appearance;
};
