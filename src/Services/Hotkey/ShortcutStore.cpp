/*
 * Maps each shortcut name to a settings key through a fixed table, and keeps the name's chord
 * there as portable text. Reads parse and check that text, and writes serialise it. Every settings
 * change under one of the table's keys is re-emitted as shortcutChanged for its name, so changes
 * made outside this class are seen too. Unknown names read as none and are refused on write with a
 * warning; their fallback is Ctrl+Alt with Key_unknown, which fromText would never accept.
 */
#include "Services/Hotkey/ShortcutStore.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/ShortcutName.h"

#include <QKeySequence>
#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcShortcutStore, "brimwell.shortcuts")

namespace {

struct Slot {
    const char* name;
    const char* settingsKey;
    Qt::Key fallbackKey;
};

// The last field is the fallback letter, always combined with Ctrl+Alt.
constexpr std::array<Slot, 5> kSlots{{
    {ShortcutName::newNote, SettingsKey::shortcutNewNote, Qt::Key_N},
    {ShortcutName::clipboardHistory, SettingsKey::shortcutClipboardHistory, Qt::Key_C},
    {ShortcutName::todo, SettingsKey::shortcutTodo, Qt::Key_T},
    {ShortcutName::voiceNote, SettingsKey::shortcutVoiceNote, Qt::Key_V},
    {ShortcutName::screenshots, SettingsKey::shortcutScreenshots, Qt::Key_S},
}};

// A linear search over five entries, giving null for an unknown name.
const Slot* slotForName(const QString& name) {
    for (const Slot& slot : kSlots) {
        if (name == QLatin1String(slot.name))
            return &slot;
    }
    return nullptr;
}

const Slot* slotForKey(const QString& key) {
    for (const Slot& slot : kSlots) {
        if (key == QLatin1String(slot.settingsKey))
            return &slot;
    }
    return nullptr;
}

constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

} // namespace

ShortcutStore::ShortcutStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(&defaults) {
    connect(m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // Settings keys outside the table are ignored.
        if (const Slot* slot = slotForKey(key))
            Q_EMIT shortcutChanged(QLatin1String(slot->name));
    });
}

Defaults& ShortcutStore::defaults() const {
    return *m_defaults;
}

std::optional<QKeyCombination> ShortcutStore::shortcut(const QString& name) const {
    const Slot* slot = slotForName(name);
    // Only an explicitly stored value counts, so an empty name reads as none until configure()
    // stores its fallback.
    if (!slot || !defaults().containsStored(QLatin1String(slot->settingsKey)))
        return std::nullopt;
    const QString text = defaults().stringValue(QLatin1String(slot->settingsKey));
    const auto shortcut = fromText(text);
    // The unreadable text is logged and reads as none, so the caller treats the name as having no
    // shortcut.
    if (!shortcut)
        qCWarning(lcShortcutStore) << "Ignoring the unreadable shortcut" << text << "stored for" << name;
    return shortcut;
}

QKeyCombination ShortcutStore::keysInUse(const QString& name) const {
    // Does not write: a name with nothing stored still shows its fallback.
    return shortcut(name).value_or(fallback(name));
}

void ShortcutStore::setShortcut(const QString& name, QKeyCombination shortcut) {
    const Slot* slot = slotForName(name);
    if (!slot) {
        qCWarning(lcShortcutStore) << "No shortcut is called" << name;
        return;
    }
    defaults().setValue(QLatin1String(slot->settingsKey), toText(shortcut));
}

void ShortcutStore::removeShortcut(const QString& name) {
    if (const Slot* slot = slotForName(name))
        defaults().remove(QLatin1String(slot->settingsKey));
}

QKeyCombination ShortcutStore::fallback(const QString& name) {
    const Slot* slot = slotForName(name);
    return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, slot ? slot->fallbackKey : Qt::Key_unknown);
}

bool ShortcutStore::isKnownName(const QString& name) {
    return slotForName(name) != nullptr;
}

QString ShortcutStore::toText(QKeyCombination shortcut) {
    // PortableText keeps the stored form independent of locale and platform naming, for example
    // "Ctrl+Alt+N".
    return QKeySequence(shortcut).toString(QKeySequence::PortableText);
}

std::optional<QKeyCombination> ShortcutStore::fromText(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Multi-chord text such as "Ctrl+Alt+N, X" gives a count of 2 and is rejected, as is empty or
    // unparsable text.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination chord = sequence[0];
    // Rejects a chord whose key is only a modifier, and any modifier outside Ctrl, Alt, Shift and
    // Meta (keypad, for example).
    if (ShortcutStore::isModifierKey(chord.key()) || (chord.keyboardModifiers() & ~kChordModifiers))
        return std::nullopt;
    return chord;
}

bool ShortcutStore::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    // Key_unknown is listed so that a chord without a real key is never accepted or recorded.
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}
