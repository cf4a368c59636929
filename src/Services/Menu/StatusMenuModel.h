#pragma once

#include "Features/Notes/Note.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

// One line of the tray menu, as the controller turns it into a menu item.
struct StatusMenuEntry {
    enum class Kind { action, header, separator };
    enum class Action { none, newNote, openExplorer, openNote, quit };

    Kind kind = Kind::action;
    QString title;
    QKeySequence shortcut;
    Action action = Action::none;
    QString iconName;         // a symbol shipped with the app, or empty
    std::optional<Note> note; // the copy an "open note" item carries

    bool operator==(const StatusMenuEntry&) const = default;
};

// The tray menu's content, built from the note list alone so it can be checked without a screen:
// New Note, Open Explorer, the five most recently created notes (recycle bin included) and Quit.
class StatusMenuModel {
public:
    static constexpr int recentLimit = 5;
    static constexpr int titleLimit = 40;

    static QList<StatusMenuEntry> build(const QList<Note>& notes);

    // A note's menu title: its first non-empty line (lines end only at a lone line feed, so a
    // carriage-return line-feed pair stays inside the line), "(empty)" when there is none, cut to
    // 40 user-perceived characters followed by "…".
    static QString noteTitle(const QString& text);
};
