#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>

class Defaults;

// One global shortcut per shortcut name, kept in the settings in its textual form ("Ctrl+Alt+N").
// No name has a built-in shortcut: a name reads as none until something is stored for it. The
// fallbacks are what HotkeyManager stores for a name it finds empty.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    explicit ShortcutStore(Defaults& defaults, QObject* parent = nullptr);

    // Keys that only modify others (Ctrl, Shift, lock keys...): never the key of a shortcut.
    static bool isModifierKey(int key);

    // A name's shortcut, or none when nothing usable is stored (an unreadable value is logged).
    std::optional<QKeyCombination> shortcut(const QString& name) const;
    // What texts name as the name's keys: its shortcut, or the fallback it is given at launch.
    QKeyCombination keysInUse(const QString& name) const;
    void setShortcut(const QString& name, QKeyCombination shortcut);
    void removeShortcut(const QString& name);

    // Ctrl+Alt with the name's letter: N, C, T, V, S.
    static QKeyCombination fallback(const QString& name);
    static bool isKnownName(const QString& name);

    // The stored form of a shortcut, and back. Only one chord with a real key is accepted.
    static QString toText(QKeyCombination shortcut);
    static std::optional<QKeyCombination> fromText(const QString& text);

Q_SIGNALS:
    // Emitted for every write or removal of a name's shortcut, from here or anywhere else.
    void shortcutChanged(const QString& name);

private:
    Defaults& defaults() const;

    Defaults* m_defaults;
};
