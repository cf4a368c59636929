#pragma once

#include <functional>

class AuthService;
class ClipboardManager;
class Clock;
class ColorScheme;
class Defaults;
class LocalKeyMonitor;
class DraftController;
class NoteStore;
class NotificationCenter;
class OCRHandler;
class OverlayAppearance;
class OverlayPanel;
class Pasteboard;
class ScreenshotManager;
class Sound;
class StorageNotices;
class TodoStore;
class VoiceManager;
struct ShortcutsPageServices;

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
    // The panel that shows the root view, whether it is dark (resolved once for each showing: every
    // page and view asks here, none reads the setting) and the look of its glass.
    OverlayPanel& panel;
    const ColorScheme& scheme;
    OverlayAppearance& appearance;
    // Where the page's keys are offered, before the application's commands.
    LocalKeyMonitor& keys;

    // The services of the other pages; a page whose service is missing shows its placeholder.
    StorageNotices* storageNotices = nullptr; // the panel's notice of storage trouble
    ClipboardManager* clipboard = nullptr;    // with the pasteboard: the clipboard history
    Pasteboard* pasteboard = nullptr;
    ScreenshotManager* screenshots = nullptr;
    // Takes pictures pasted with Ctrl+V on the notes page and dropped on the editor; without it a
    // picture paste is an ordinary paste and the editor refuses picture drops.
    OCRHandler* textRecognition = nullptr;
    const ShortcutsPageServices* shortcuts = nullptr;
    VoiceManager* voice = nullptr;
    // The sign-in state, which the first settings page makes.
    std::function<AuthService&()> signInState = {};
};
