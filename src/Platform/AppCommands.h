#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <optional>

// The application's one table of commands and their keys. Linux desktops show no menu bar for a
// tray utility, so the commands act through their keys alone, wherever the keyboard is; the
// composition root performs them, and the overlay's page performs those that mean something on
// the page shown before they reach it.
namespace AppCommands {

enum class Command {
    settings,
    quit,
    undo,
    redo,
    newNote,
    openExplorer,
    recentDown,
    lockToolbar,
    showKeyboardShortcuts,
    pastePicture, // Ctrl+Meta+V: the clipboard's picture as text, anywhere in Brimwell
};

struct Entry {
    Command command;
    QString menu; // the menu the command would sit in
    QString title;
    QKeyCombination key;
};

// The commands in menu order; Redo has two keys.
QList<Entry> all();
// The command a typed chord means, if any.
std::optional<Command> forKey(QKeyCombination key);

} // namespace AppCommands
