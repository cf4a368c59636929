/*
 * Holds the application's command table and maps a typed key chord back to its command. all()
 * builds the table anew on each call; forKey() first takes the paste chord apart from the table,
 * then drops modifiers that do not change a chord's meaning and looks the result up in all().
 */
#include "Platform/AppCommands.h"

namespace AppCommands {

QList<Entry> all() {
    const QString app = QStringLiteral("Brimwell");
    const QString edit = QStringLiteral("Edit");
    const QString overlay = QStringLiteral("Overlay");
    return {
        {Command::settings, app, QStringLiteral("Settings\u2026"), Qt::CTRL | Qt::Key_Comma},
        {Command::quit, app, QStringLiteral("Quit Brimwell"), Qt::CTRL | Qt::Key_Q},
        {Command::undo, edit, QStringLiteral("Undo"), Qt::CTRL | Qt::Key_Z},
        {Command::redo, edit, QStringLiteral("Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {Command::redo, edit, QStringLiteral("Redo"), Qt::CTRL | Qt::Key_Y},
        {Command::newNote, overlay, QStringLiteral("New Note"), Qt::CTRL | Qt::Key_N},
        {Command::openExplorer, overlay, QStringLiteral("Open Explorer"), Qt::CTRL | Qt::Key_O},
        {Command::recentDown, overlay, QStringLiteral("Recent Down"), Qt::CTRL | Qt::Key_Down},
        {Command::lockToolbar, overlay, QStringLiteral("Lock Toolbar"), Qt::CTRL | Qt::Key_L},
        {Command::showKeyboardShortcuts, overlay, QStringLiteral("Show Keyboard Shortcuts"),
         Qt::CTRL | Qt::Key_Slash},
        {Command::pastePicture, edit, QStringLiteral("Paste Picture as Text"),
         Qt::CTRL | Qt::META | Qt::Key_V},
    };
}

std::optional<Command> forKey(QKeyCombination key) {
    // Keypad and group-switch modifiers are dropped, so Ctrl+Down on the keypad's arrow still
    // finds Recent Down.
    Qt::KeyboardModifiers modifiers =
        key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Ctrl+Meta+V takes any further modifier (Ctrl+Shift+Meta+V too).
    if (key.key() == Qt::Key_V && modifiers.testFlags(Qt::ControlModifier | Qt::MetaModifier))
        return Command::pastePicture;
    // "," and "/" need Shift on some layouts; the command is the character, not the chord.
    if (key.key() == Qt::Key_Slash || key.key() == Qt::Key_Comma)
        modifiers &= ~Qt::ShiftModifier;
    // Example: Ctrl+Shift+Slash loses its Shift above, becomes Ctrl+Slash and matches Show
    // Keyboard Shortcuts.
    const QKeyCombination normalized(modifiers, key.key());
    // A linear scan where the first equal entry wins; Redo's two keys both name the same command,
    // so their order here changes nothing.
    for (const Entry& entry : all()) {
        if (entry.key == normalized)
            return entry.command;
    }
    return std::nullopt;
}

} // namespace AppCommands
