/*
 * Answers which physical keys type a shortcut's key by walking an xkbcommon keymap key by key and
 * level by level, and maps Qt keys to keysyms. A KeyboardLayout holds a shared, reference-counted
 * keymap plus a per-group flag, filled in the constructor, telling whether any key's first level
 * types a small Latin letter; isLatinGroup and latinKey read that flag. When no group of the
 * keymap has a keysym, a US keymap compiled once on first use supplies positions, carried over to
 * this keymap by XKB key names. Each lookup on a layout without a keymap returns an empty or zero
 * answer.
 */
#include "Platform/X11/KeyboardLayout.h"

#include <QChar>
#include <QLoggingCategory>

#include <xkbcommon/xkbcommon.h>

Q_LOGGING_CATEGORY(lcKeyboardLayout, "brimwell.hotkeys.layout")

namespace {

// Hands an already-held reference to a shared_ptr whose deleter drops it; null stays null, so
// callers can test the result for a failed compile.
std::shared_ptr<xkb_keymap> adopt(xkb_keymap* keymap) {
    return keymap ? std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref) : nullptr;
}

// Builds a keymap from setxkbmap-style names with the evdev rules and the pc105 model, and returns
// null when the names do not compile.
std::shared_ptr<xkb_keymap> compile(const QString& layouts, const QString& variants) {
    // The environment's XKB_DEFAULT_* must not change what the names mean.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    // These byte arrays must outlive the compile call, because names only points into them.
    const QByteArray layoutNames = layouts.toLatin1();
    const QByteArray variantNames = variants.toLatin1();
    const xkb_rule_names names{"evdev", "pc105", layoutNames.constData(), variantNames.constData(), nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The context is dropped once the keymap exists; only the keymap is kept.
    xkb_context_unref(context);
    return adopt(keymap);
}

// Where the keys of a keyboard without the wanted letter are looked for. Compiled once.
const std::shared_ptr<xkb_keymap>& usReference() {
    // A function-local static is initialized once, on first use; a failed compile is kept as null
    // as well, so the warning is logged once and later lookups skip the US fallback.
    static const std::shared_ptr<xkb_keymap> reference = [] {
        auto keymap = compile(QStringLiteral("us"), QString());
        if (!keymap)
            qCWarning(lcKeyboardLayout) << "The US layout could not be read from the XKB data; keys"
                                           " missing from the keyboard's layouts have no place";
        return keymap;
    }();
    return reference;
}

// The group that a key shows for group: keys with fewer groups than the keymap wrap round.
xkb_layout_index_t groupOfKey(xkb_keymap* keymap, xkb_keycode_t key, int group) {
    // Example: group 2 on a key with 2 groups gives 2 % 2 = 0, the key's first group. A key with
    // no groups yields 0, and the sym lookups then find nothing on it.
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, key);
    return groups == 0 ? 0 : xkb_layout_index_t(group) % groups;
}

xkb_keysym_t firstLevelKeysym(xkb_keymap* keymap, xkb_keycode_t key, int group) {
    const xkb_keysym_t* syms = nullptr;
    // An empty or invalid level reads as NoSymbol, which the callers treat as neither a Latin
    // letter nor printable.
    if (xkb_keymap_key_get_syms_by_level(keymap, key, groupOfKey(keymap, key, group), 0, &syms) < 1)
        return XKB_KEY_NoSymbol;
    return syms[0];
}

bool typesKeysym(xkb_keymap* keymap, xkb_keycode_t key, int group, xkb_keysym_t keysym) {
    const xkb_layout_index_t layout = groupOfKey(keymap, key, group);
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, layout);
    // Every level counts, so a keysym reached only with Shift or AltGr still matches the key.
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
        for (int i = 0; i < count; ++i) {
            if (syms[i] == keysym)
                return true;
        }
    }
    return false;
}

std::optional<Qt::Key> printableKey(xkb_keysym_t keysym) {
    const char32_t character = xkb_keysym_to_utf32(keysym);
    // C0 controls below space, DEL and the C1 controls give no key; a keysym with no character
    // converts to 0 and falls in the first range.
    if (character < 0x20 || (character >= 0x7f && character < 0xa0))
        return std::nullopt;
    // Qt names a letter's key by its capital.
    return Qt::Key(QChar::toUpper(character));
}

} // namespace

KeyboardLayout::KeyboardLayout() = default;

KeyboardLayout::KeyboardLayout(xkb_keymap* keymap)
    : m_keymap(adopt(keymap ? xkb_keymap_ref(keymap) : nullptr)) {
    // A group is Latin when any key's first level holds a keysym from a to z, and the inner loop
    // stops at the first such key. groupCount reads m_keymap, which is already set, so a null
    // keymap leaves the list empty and the keycode range is never read.
    for (int group = 0; group < groupCount(); ++group) {
        bool latin = false;
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap);
             key <= xkb_keymap_max_keycode(keymap) && !latin; ++key) {
            const xkb_keysym_t sym = firstLevelKeysym(keymap, key, group);
            latin = sym >= XKB_KEY_a && sym <= XKB_KEY_z;
        }
        m_latinGroups.append(latin);
    }
}

KeyboardLayout KeyboardLayout::fromNames(const QString& layouts, const QString& variants) {
    // The constructor takes its own reference, so releasing the local shared_ptr at return leaves
    // the layout's keymap alive.
    const auto keymap = compile(layouts, variants);
    return keymap ? KeyboardLayout(keymap.get()) : KeyboardLayout();
}

int KeyboardLayout::groupCount() const {
    return m_keymap ? int(xkb_keymap_num_layouts(m_keymap.get())) : 0;
}

bool KeyboardLayout::isLatinGroup(int group) const {
    // Out-of-range groups, and so every group of an empty layout, count as not Latin.
    return group >= 0 && group < m_latinGroups.size() && m_latinGroups.at(group);
}

QList<quint32> KeyboardLayout::keysWith(quint32 keysym, int group) const {
    QList<quint32> codes;
    xkb_keymap* keymap = m_keymap.get();
    // Scans the whole keycode range; keysWith is reached only after keyCodes has checked that a
    // keymap is present.
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        if (typesKeysym(keymap, key, group, keysym))
            codes.append(key);
    }
    return codes;
}

QList<quint32> KeyboardLayout::keyCodes(quint32 keysym, int activeGroup) const {
    if (!m_keymap || keysym == XKB_KEY_NoSymbol)
        return {};
    // Example: for XKB_KEY_c with groups us,ru and group 1 active, the Russian group has no c, so
    // the scan over all groups finds it in group 0.
    if (activeGroup >= 0 && activeGroup < groupCount()) {
        if (QList<quint32> codes = keysWith(keysym, activeGroup); !codes.isEmpty())
            return codes;
    }
    for (int group = 0; group < groupCount(); ++group) {
        if (QList<quint32> codes = keysWith(keysym, group); !codes.isEmpty())
            return codes;
    }

    // No group has it: the keys where a US keyboard has it, found here by their names.
    QList<quint32> codes;
    // Keycodes differ between keymaps, so each US key that has the keysym is carried over by its
    // XKB name; a name this keymap lacks is skipped, and a code reached twice is listed once.
    xkb_keymap* reference = usReference().get();
    if (!reference)
        return codes;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(reference); key <= xkb_keymap_max_keycode(reference);
         ++key) {
        if (!typesKeysym(reference, key, 0, keysym))
            continue;
        const char* name = xkb_keymap_key_get_name(reference, key);
        const xkb_keycode_t here = name ? xkb_keymap_key_by_name(m_keymap.get(), name) : XKB_KEYCODE_INVALID;
        if (here != XKB_KEYCODE_INVALID && !codes.contains(here))
            codes.append(here);
    }
    return codes;
}

std::optional<Qt::Key> KeyboardLayout::latinKey(quint32 keyCode, int group) const {
    // Only a non-Latin group gets a translation, since a chord typed in a Latin group already
    // names its own letter.
    if (!m_keymap || group < 0 || group >= groupCount() || isLatinGroup(group))
        return std::nullopt;
    xkb_keymap* keymap = m_keymap.get();
    if (keyCode < xkb_keymap_min_keycode(keymap) || keyCode > xkb_keymap_max_keycode(keymap))
        return std::nullopt;
    // The first Latin group decides even when the key's first level there is not printable; the US
    // layout is consulted only when no group is Latin.
    for (int latin = 0; latin < groupCount(); ++latin) {
        if (isLatinGroup(latin))
            return printableKey(firstLevelKeysym(keymap, keyCode, latin));
    }
    xkb_keymap* reference = usReference().get();
    const char* name = xkb_keymap_key_get_name(keymap, keyCode);
    if (!reference || !name)
        return std::nullopt;
    const xkb_keycode_t there = xkb_keymap_key_by_name(reference, name);
    if (there == XKB_KEYCODE_INVALID)
        return std::nullopt;
    // Group 0 is the US layout itself, the reference's only group.
    return printableKey(firstLevelKeysym(reference, there, 0));
}

QString KeyboardLayout::keyName(quint32 keyCode) const {
    const char* name = m_keymap ? xkb_keymap_key_get_name(m_keymap.get(), keyCode) : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

quint32 KeyboardLayout::keyCode(const QString& name) const {
    if (!m_keymap)
        return 0;
    const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap.get(), name.toLatin1().constData());
    // XKB_KEYCODE_INVALID becomes 0, which lies below every valid X keycode.
    return code == XKB_KEYCODE_INVALID ? 0 : code;
}

quint32 KeyboardLayout::keysymForQtKey(Qt::Key key) {
    // Example: Qt::Key_C is 0x43; adding 0x20 gives 0x63, the keysym c.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key) + 0x20; // lower-case letters: the keysym on the key's first level
    // Remaining ASCII and Latin-1 characters map straight across; toLower turns, for instance,
    // Qt's À key into the keysym of à.
    if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff)) {
        // Latin-1 keysyms equal their code points; a letter's is its small form.
        return QChar::toLower(char32_t(key));
    }
    // Qt's special keys start at Key_Escape, so a value between 0xff and it is a Unicode
    // character, converted through its lower-case form.
    if (key > 0xff && key < Qt::Key_Escape) // any other character: Qt names it by its code point
        return xkb_utf32_to_keysym(QChar::toLower(char32_t(key)));
    // F-keys are consecutive in both Qt and XKB, so the offset carries over: Key_F5 gives
    // XKB_KEY_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XKB_KEY_F1 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return XKB_KEY_Escape;
    case Qt::Key_Tab:
    // Backtab is Qt's name for Shift+Tab, which is typed on the Tab key.
    case Qt::Key_Backtab:
        return XKB_KEY_Tab;
    case Qt::Key_Backspace:
        return XKB_KEY_BackSpace;
    case Qt::Key_Return:
        return XKB_KEY_Return;
    case Qt::Key_Enter:
        // Qt's Enter is the keypad key, hence KP_Enter rather than Return.
        return XKB_KEY_KP_Enter;
    case Qt::Key_Insert:
        return XKB_KEY_Insert;
    case Qt::Key_Delete:
        return XKB_KEY_Delete;
    case Qt::Key_Pause:
        return XKB_KEY_Pause;
    case Qt::Key_Print:
        return XKB_KEY_Print;
    case Qt::Key_Home:
        return XKB_KEY_Home;
    case Qt::Key_End:
        return XKB_KEY_End;
    case Qt::Key_Left:
        return XKB_KEY_Left;
    case Qt::Key_Up:
        return XKB_KEY_Up;
    case Qt::Key_Right:
        return XKB_KEY_Right;
    case Qt::Key_Down:
        return XKB_KEY_Down;
    case Qt::Key_PageUp:
        // XKB names Page Up and Page Down Prior and Next.
        return XKB_KEY_Prior;
    case Qt::Key_PageDown:
        return XKB_KEY_Next;
    case Qt::Key_Menu:
        return XKB_KEY_Menu;
    case Qt::Key_Help:
        return XKB_KEY_Help;
    case Qt::Key_ScrollLock:
        return XKB_KEY_Scroll_Lock;
    default:
        // 0 is NoSymbol, for which keyCodes returns an empty list.
        return 0;
    }
}
