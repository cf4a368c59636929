#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <optional>

// The one place that turns a shortcut into the text people read. Every label, badge and recorder
// that shows a shortcut goes through here so they all agree: "Ctrl+Alt+N", or split into key names
// "Ctrl + Alt + N" where a shortcut is shown as separate keys.
class ShortcutFormatter {
public:
    // The modifier names in Qt's order (Meta, Ctrl, Alt, Shift), then the key's name.
    static QStringList keyNames(QKeyCombination shortcut);

    static QString text(QKeyCombination shortcut);      // "Ctrl+Alt+N"
    static QString splitText(QKeyCombination shortcut); // "Ctrl + Alt + N"

    // For a badge that shows a name's shortcut: the split form, or an em dash when there is none.
    static QString badgeText(const std::optional<QKeyCombination>& shortcut);
};
