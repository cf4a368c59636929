#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <memory>
#include <optional>

struct xkb_keymap;

// A keyboard's layout groups as XKB describes them (the keymap of an X server, or one compiled from
// layout names), answering which physical keys a shortcut's key is on.
//
// Shortcuts name characters, and users of layouts without Latin letters (Russian, Greek, Hebrew,
// Arabic...) expect Ctrl+C or Ctrl+Alt+N to work all the same, by the key that has the letter in
// their Latin layout or, when they have none, where a US keyboard has it. So a key is looked for in
// the active group first, then in every group in order, then at its place on the US layout; and a
// chord typed while a group without Latin letters is active also means what its physical key gives
// in the first group with Latin letters, or on the US layout.
class KeyboardLayout {
public:
    // A layout with no keys.
    KeyboardLayout();
    // Takes a reference of keymap.
    explicit KeyboardLayout(xkb_keymap* keymap);

    // The layouts as setxkbmap names them ("us,ru", variants ",dvorak"), compiled from the system's
    // XKB data with the evdev rules, as an X server's keymap would be; a layout with no keys when
    // the data has no such layout.
    static KeyboardLayout fromNames(const QString& layouts, const QString& variants = {});

    bool isEmpty() const { return !m_keymap; }
    int groupCount() const;
    // Whether the group types Latin letters on its keys.
    bool isLatinGroup(int group) const;

    // The key codes on which keysym is typed: the keys of the active group that have it on any
    // level, else those of the first group that has it, else the keys where the US layout has it.
    // Empty when none has it.
    QList<quint32> keyCodes(quint32 keysym, int activeGroup) const;

    // For a key typed while a group without Latin letters is active: the key that the same
    // physical key types on its first level in the first group with Latin letters, else on the US
    // layout. None when the group has Latin letters, or there the key types no printable character.
    std::optional<Qt::Key> latinKey(quint32 keyCode, int group) const;

    // A key's XKB name ("AB06" for the key of N on a US keyboard), and the key of a name (0 when
    // the keyboard has none of that name).
    QString keyName(quint32 keyCode) const;
    quint32 keyCode(const QString& name) const;

    // The keysym of a Qt key, for the keys a shortcut can be made of (letters as on the key's first
    // level); 0 for keys without one.
    static quint32 keysymForQtKey(Qt::Key key);

private:
    QList<quint32> keysWith(quint32 keysym, int group) const;

    std::shared_ptr<xkb_keymap> m_keymap;
    QList<bool> m_latinGroups;
};
