/*
 * Grabs global keyboard shortcuts on the root window of every X screen through xcb, and turns the
 * key events those grabs deliver into activated and keyEvent signals. The constructor reads the
 * keyboard (key symbols, XKB layout and group, modifier bits) before it installs itself as a
 * native event filter. grab() and release() keep m_registrations, whose grabs lists name the X
 * grabs each registration holds. When the filter sees a keymap or layout change, the keyboard is
 * reloaded and every shortcut is grabbed again, new grabs before old ones are lifted. A grab
 * listed by several registrations is lifted only when no other registration still lists it.
 */
#include "Platform/X11/GlobalHotkeys.h"

#include "Platform/Clock.h"
#include "Platform/ShortcutTimeline.h"
#include "Platform/X11/KeyboardLayout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a struct member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

Q_LOGGING_CATEGORY(lcGlobalHotkeys, "brimwell.hotkeys")

namespace {
// Lets unique_ptr own xcb replies and errors, which are released with free().
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

constexpr quint8 kAccessError = 10; // BadAccess: another client holds the grab
// Two presses of one key, with no release between them, count as auto-repeat in handleKey when
// they come less than this many milliseconds apart.
constexpr quint32 kRepeatWindowMs = 1000;
// Where an XKB-aware client finds the keyboard group in a key event's state.
constexpr int kGroupShift = 13;

namespace Keysym {
constexpr quint32 numLock = 0xff7f;
constexpr quint32 altL = 0xffe9;
constexpr quint32 altR = 0xffea;
constexpr quint32 superL = 0xffeb;
constexpr quint32 superR = 0xffec;
} // namespace Keysym

// Null without a QGuiApplication or when Qt is not running on X11; isAvailable() and the
// constructor both rely on this.
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

bool GlobalHotkeys::isAvailable() {
    return qtConnection() != nullptr;
}

GlobalHotkeys::GlobalHotkeys(Clock& clock, QObject* parent)
    : HotkeyBackend(parent), m_connection(qtConnection()), m_keymapQuiet(clock.createTimer()) {
    Q_ASSERT(m_connection);
    connect(m_keymapQuiet.get(), &Timer::timeout, this, &GlobalHotkeys::scheduleRegrab);
    // The grabs are made on every screen's root window, so a shortcut is caught on any screen.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it))
        m_roots.append(it.data->root);
    // m_xkbFirstEvent stays zero without XKB; later code reads zero as no XKB and skips
    // auto-repeat detection, layouts and group tracking.
    if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
        xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    enableDetectableAutoRepeat();
    // Group notices are selected before loadKeyboard reads the current group, so a switch made in
    // between still arrives as an event.
    followGroupChanges();
    loadKeyboard();
    // Installed last, so no native event reaches this object before its roots, masks and layout
    // are set.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotkeys::~GlobalHotkeys() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The registrations stay in the map while each is ungrabbed, so a grab shared with one not yet
    // visited is kept; the last registration that lists it lifts it.
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
        ungrabRegistration(it.key(), it.value());
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

// Asks XKB to send a held key as repeated presses with no releases between them, which handleKey
// then tells apart by their times.
void GlobalHotkeys::enableDetectableAutoRepeat() {
    if (!m_xkbFirstEvent) {
        qCWarning(lcGlobalHotkeys) << "The X server has no XKB; a held shortcut may repeat";
        return;
    }
    // XKB needs this version handshake before it accepts other requests on the connection.
    XcbPointer<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        m_connection, xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    XcbPointer<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        m_connection, xcb_xkb_per_client_flags(m_connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr));
    // Only a warning: the shortcuts still work, but a held chord may be seen again as new.
    if (!use || !use->supported || !flags || !(flags->value & flag))
        qCWarning(lcGlobalHotkeys) << "Detectable auto-repeat is not available; a held shortcut may repeat";
}

void GlobalHotkeys::followGroupChanges() {
    if (!m_xkbFirstEvent)
        return;
    // Only the group part of the state notices is asked for; what else Qt selected stays.
    xcb_xkb_select_events_details_t details{};
    // affectState chooses which parts of the selection change and stateDetails switches them on,
    // so the only thing added is notice of group changes.
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    xcb_xkb_select_events_aux(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0,
                              0, &details);
}

// Resets to an empty layout and group 0 first, so with no XKB or on any failure below, nothing
// from the previous keyboard is left behind.
void GlobalHotkeys::loadLayout() {
    m_layout = KeyboardLayout();
    m_group = 0;
    if (!m_xkbFirstEvent)
        return;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // A negative device id or a failed context skips the keymap, and the warning below follows.
    xkb_keymap* keymap =
        device < 0 || !context
            ? nullptr
            : xkb_x11_keymap_new_from_device(context, m_connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        m_layout = KeyboardLayout(keymap);
        xkb_keymap_unref(keymap);
    } else {
        qCWarning(lcGlobalHotkeys) << "Could not read the keyboard's layouts";
    }
    if (context)
        xkb_context_unref(context);
    // The current group is read even when the keymap failed, so later STATE_NOTIFY events are
    // compared with the server's value.
    XcbPointer<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (state)
        m_group = state->group;
}

void GlobalHotkeys::loadKeyboard() {
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    loadLayout();

    // Cleared first, so a reload keeps no bits from the previous mapping. With no mapping, Alt and
    // Meta fall back to Mod1 and Mod4 and NumLock stays zero, so grabs get no NumLock variants.
    m_altMask = m_metaMask = m_numLockMask = 0;
    m_modifierKeys.clear();
    XcbPointer<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping) {
        qCWarning(lcGlobalHotkeys) << "Could not read the modifier mapping";
        m_altMask = XCB_MOD_MASK_1;
        m_metaMask = XCB_MOD_MASK_4;
        return;
    }
    // The reply lists 8 modifiers (Shift, Lock, Control, Mod1 to Mod5), each with
    // keycodes_per_modifier slots, and an unused slot is 0; with 4 per modifier, Mod1's keys sit
    // at codes[12] to codes[15].
    const int perModifier = mapping->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0)
                continue;
            // The first four core keysym columns hold the plain and shifted symbols of two groups,
            // so a key that is NumLock, Alt or Super in any of them marks its modifier's bit.
            for (int column = 0; column < 4; ++column) {
                const quint32 sym = xcb_key_symbols_get_keysym(m_symbols, code, column);
                if (sym == Keysym::numLock)
                    m_numLockMask |= quint16(1 << modifier);
                else if (sym == Keysym::altL || sym == Keysym::altR)
                    m_altMask |= quint16(1 << modifier);
                else if (sym == Keysym::superL || sym == Keysym::superR)
                    m_metaMask |= quint16(1 << modifier);
            }
        }
    }
    // Keymaps without the usual names still put Alt and Super on these bits.
    if (!m_altMask)
        m_altMask = XCB_MOD_MASK_1;
    if (!m_metaMask)
        m_metaMask = XCB_MOD_MASK_4;

    // Maps each modifier key to the Qt modifier its bit stands for, which becomes
    // HotkeyEvent::keyModifier; a bit that is not Shift, Control, Alt or Meta becomes
    // GroupSwitchModifier.
    for (int modifier = 0; modifier < 8; ++modifier) {
        const quint16 bit = quint16(1 << modifier);
        Qt::KeyboardModifiers flag;
        if (bit == XCB_MOD_MASK_SHIFT)
            flag = Qt::ShiftModifier;
        else if (bit == XCB_MOD_MASK_CONTROL)
            flag = Qt::ControlModifier;
        else if (bit == XCB_MOD_MASK_LOCK || (bit & m_numLockMask))
            continue; // lock keys toggle; they never make or break a chord
        else if (bit & m_altMask)
            flag = Qt::AltModifier;
        else if (bit & m_metaMask)
            flag = Qt::MetaModifier;
        else
            flag = Qt::GroupSwitchModifier;
        for (int i = 0; i < perModifier; ++i) {
            // |= because one keycode may sit on several modifiers.
            if (const xcb_keycode_t code = codes[modifier * perModifier + i])
                m_modifierKeys[code] |= flag;
        }
    }
}

// Returns nullopt for any Qt modifier other than these four, such as KeypadModifier, since no grab
// can express it, and grabRegistration then reports noKey. With Alt on Mod1, Ctrl+Alt gives
// 0x04|0x08 = 0x0C.
std::optional<quint16> GlobalHotkeys::modifierMask(Qt::KeyboardModifiers modifiers) const {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= m_altMask;
    if (modifiers & Qt::MetaModifier)
        mask |= m_metaMask;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    return mask;
}

// Only the current group is searched, so a key found only in another layout gives no codes until
// that group is active; the filter regrabs on each group switch.
QList<quint32> GlobalHotkeys::keyCodes(QKeyCombination chord) const {
    return m_layout.keyCodes(KeyboardLayout::keysymForQtKey(chord.key()), m_group);
}

std::optional<Qt::Key> GlobalHotkeys::latinKey(const QKeyEvent& event) const {
    if (event.nativeScanCode() == 0)
        return std::nullopt;
    // The XKB group sits in bits 13 and 14 of the native state, hence the shift and the mask 0x3
    // for groups 0 to 3.
    return m_layout.latinKey(event.nativeScanCode(), int(event.nativeModifiers() >> kGroupShift) & 0x3);
}

// Releases any earlier registration under name first. The chord is stored even while paused or
// when the grab fails, so setGrabsPaused(false) and regrabAll try it again; while paused this
// returns false.
bool GlobalHotkeys::grab(const QString& name, QKeyCombination chord) {
    release(name);
    Registration& registration = m_registrations[name];
    registration.chord = chord;
    if (isPaused())
        return false;
    return grabRegistration(name, registration);
}

void GlobalHotkeys::release(const QString& name) {
    auto it = m_registrations.find(name);
    if (it == m_registrations.end())
        return;
    // Copied and erased before ungrabbing, so heldByAnother no longer sees this name and lifts
    // only grabs that no other registration lists.
    Registration registration = *it;
    m_registrations.erase(it);
    ungrabRegistration(name, registration);
    setTrouble(name, Trouble::none);
}

// Skips name's own entry, so a registration never keeps a grab alive only because it holds it
// itself.
bool GlobalHotkeys::heldByAnother(const QString& name, const Grab& grab) const {
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        if (it.key() != name && it->grabs.contains(grab))
            return true;
    }
    return false;
}

// Makes every grab for each root, keycode and lock variant, all or nothing. One root, one keycode
// and NumLock on Mod2 give 4 grabs: mask, mask|Lock, mask|Mod2 and mask|Mod2|Lock.
// registration.reported stops a lasting failure from being logged again at each regrab, and a
// success resets it.
bool GlobalHotkeys::grabRegistration(const QString& name, Registration& registration) {
    const QString text = QKeySequence(registration.chord).toString(QKeySequence::PortableText);
    const QList<quint32> codes = keyCodes(registration.chord);
    const std::optional<quint16> mask = modifierMask(registration.chord.keyboardModifiers());
    if (codes.isEmpty() || !mask) {
        setTrouble(name, Trouble::noKey);
        if (!registration.reported)
            qCWarning(lcGlobalHotkeys).noquote()
                << "The shortcut" << text << "for" << name << "has no key on this keyboard";
        registration.reported = true;
        return false;
    }

    // Without these variants the server would match the chord only while Caps Lock and NumLock are
    // both off.
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask)
        variants += {m_numLockMask, quint16(m_numLockMask | XCB_MOD_MASK_LOCK)};

    // Every request goes out before any is checked, so the server answers them together instead of
    // one round trip per grab.
    QList<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (quint32 root : m_roots) {
        for (quint32 code : codes) {
            for (quint16 variant : variants) {
                const Grab grab{root, quint8(code), quint16(*mask | variant)};
                requests.append(
                    {grab, xcb_grab_key_checked(m_connection, false, root, grab.modifiers, grab.keyCode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    bool heldElsewhere = false;
    bool failed = false;
    QList<Grab> made;
    for (const auto& [grab, cookie] : requests) {
        XcbPointer<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (!error) {
            made.append(grab);
            continue;
        }
        failed = true;
        // A BadAccess on any one grab counts the whole shortcut as held by another program; other
        // errors count only as a refusal.
        heldElsewhere |= error->error_code == kAccessError;
    }
    if (!failed) {
        registration.grabs = made;
        registration.reported = false;
        setTrouble(name, Trouble::none);
        return true;
    }

    // Half a shortcut is worse than none: it would work only with some lock states.
    for (const Grab& grab : std::as_const(made)) {
        if (!heldByAnother(name, grab))
            xcb_ungrab_key(m_connection, grab.keyCode, grab.root, grab.modifiers);
    }
    xcb_flush(m_connection);
    registration.grabs.clear();
    // A refusal that is not BadAccess clears the trouble, so only noKey and heldElsewhere are ever
    // set here.
    setTrouble(name, heldElsewhere ? Trouble::heldElsewhere : Trouble::none);
    if (!registration.reported) {
        registration.reported = true;
        if (heldElsewhere) {
            qCWarning(lcGlobalHotkeys).noquote()
                << "The shortcut" << text << "for" << name
                << "is held by another program; Brimwell carries on without it."
                << "Choose other keys on the Keyboard Shortcuts page.";
            // grabFailed is emitted once per lasting failure, and only when another program holds
            // the keys.
            Q_EMIT grabFailed(name, registration.chord);
        } else {
            qCWarning(lcGlobalHotkeys).noquote()
                << "The X server refused the shortcut" << text << "for" << name;
        }
    }
    return false;
}

// Grabs also listed by another registration stay in place; the list is cleared either way, and the
// flush sends the ungrabs at once.
void GlobalHotkeys::ungrabRegistration(const QString& name, Registration& registration) {
    for (const Grab& grab : std::as_const(registration.grabs)) {
        if (!heldByAnother(name, grab))
            xcb_ungrab_key(m_connection, grab.keyCode, grab.root, grab.modifiers);
    }
    registration.grabs.clear();
    xcb_flush(m_connection);
}

// Pausing drops only the X grabs and keeps each registration and its chord; resuming calls
// grabRegistration for each, which may fail and set its trouble again.
void GlobalHotkeys::setGrabsPaused(bool paused) {
    if (paused) {
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
            ungrabRegistration(it.key(), it.value());
        return;
    }
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
        grabRegistration(it.key(), it.value());
}

void GlobalHotkeys::keymapChanged() {
    // Each change starts the wait again: the grabs follow once the keymap has settled. Meanwhile
    // the old grabs stay, and a keymap that only gained a spare key still matches them.
    m_keymapQuiet->start(keymapQuietMs);
}

// While a regrab is queued, further calls do nothing; the zero-delay timer runs it once control
// returns to the event loop.
void GlobalHotkeys::scheduleRegrab() {
    if (m_regrabScheduled)
        return;
    m_regrabScheduled = true;
    // A keymap change arrives as a burst of notifications; make the grabs once, after it.
    QTimer::singleShot(0, this, [this] {
        m_regrabScheduled = false;
        regrabAll();
    });
}

void GlobalHotkeys::regrabAll() {
    // The server sends a keymap change whenever input switches to another keyboard, the first
    // XTEST press included, so this runs in the middle of a chord being typed. Make the new grabs
    // before lifting the old ones: a press that arrives meanwhile must still find its grab.
    qCDebug(lcGlobalHotkeys) << "keymap changed; grabbing the shortcuts again";
    m_keymapQuiet->stop(); // a group switch made them anew already
    // The old grabs are moved into before and each list is cleared, so after this loop the lists
    // hold only grabs made under the new keyboard.
    QList<Grab> before;
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
        before += it->grabs;
        it->grabs.clear();
    }
    loadKeyboard();
    QList<Grab> after;
    if (!isPaused()) {
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
            grabRegistration(it.key(), it.value());
            after += it->grabs;
        }
    }
    // Only grabs missing from the new set are lifted; an identical grab has just been made again,
    // and lifting it would drop the shortcut.
    for (const Grab& grab : std::as_const(before)) {
        if (!after.contains(grab))
            xcb_ungrab_key(m_connection, grab.keyCode, grab.root, grab.modifiers);
    }
    xcb_flush(m_connection);
    // Emitted even while paused, since the keyboard description has changed all the same.
    Q_EMIT keyboardChanged();
}

// QueryKeymap returns 32 bytes, one bit per keycode from 0 to 255: keycode 38 is bit 6 of byte 4.
// A code above 255 or a failed reply gives nullopt.
std::optional<bool> GlobalHotkeys::isKeyDown(quint32 keyCode) const {
    if (keyCode > 255)
        return std::nullopt;
    XcbPointer<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!keymap)
        return std::nullopt;
    return (keymap->keys[keyCode / 8] & (1 << (keyCode % 8))) != 0;
}

// Turns a raw X state into Qt modifiers with the masks loadKeyboard found. Any set bit in the low
// byte that none of those masks covers adds GroupSwitchModifier; bits above the low byte are not
// read as modifiers.
HotkeyEvent GlobalHotkeys::describe(bool press, quint8 keyCode, quint16 state, bool autoRepeat) const {
    HotkeyEvent event;
    event.kind = press ? HotkeyEvent::Kind::press : HotkeyEvent::Kind::release;
    event.keyCode = keyCode;
    if (state & XCB_MOD_MASK_SHIFT)
        event.modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        event.modifiers |= Qt::ControlModifier;
    if (state & m_altMask)
        event.modifiers |= Qt::AltModifier;
    if (state & m_metaMask)
        event.modifiers |= Qt::MetaModifier;
    const quint16 known = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | m_altMask |
                          m_metaMask | m_numLockMask;
    if (state & 0xff & ~known)
        event.modifiers |= Qt::GroupSwitchModifier;
    event.capsLock = state & XCB_MOD_MASK_LOCK;
    event.numLock = state & m_numLockMask;
    event.keyModifier = m_modifierKeys.value(keyCode);
    event.autoRepeat = autoRepeat;
    return event;
}

// For key events Qt delivers to Brimwell's own windows: their scan code and native modifiers go
// through the same describe() as grabbed keys. A code of 0 or above 255 cannot be an X keycode.
std::optional<HotkeyEvent> GlobalHotkeys::translate(const QKeyEvent& event) const {
    if ((event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) ||
        event.nativeScanCode() == 0 || event.nativeScanCode() > 255)
        return std::nullopt;
    return describe(event.type() == QEvent::KeyPress, quint8(event.nativeScanCode()),
                    quint16(event.nativeModifiers()), event.isAutoRepeat());
}

void GlobalHotkeys::handleKey(bool press, quint8 keyCode, quint16 state, quint32 time) {
    bool autoRepeat = false;
    if (press) {
        // Detectable auto-repeat sends repeated presses without releases in between.
        const auto last = m_lastPressTime.constFind(keyCode);
        // A release removes the key's entry, so the first press after a release is never counted
        // as a repeat.
        autoRepeat = last != m_lastPressTime.cend() && time - *last < kRepeatWindowMs;
        m_lastPressTime[keyCode] = time;
    } else {
        m_lastPressTime.remove(keyCode);
    }
    const HotkeyEvent event = describe(press, keyCode, state, autoRepeat);
    if (autoRepeat)
        qCDebug(lcGlobalHotkeys) << "key" << keyCode << "repeats";

    if (press && !autoRepeat) {
        // Lock and NumLock bits are dropped on both sides, so a registration matches whichever
        // lock variant the server used. With NumLock on Mod2, Ctrl with NumLock on gives state
        // 0x14, which leaves 0x04 and matches a Control grab.
        const quint16 chordState = state & ~(XCB_MOD_MASK_LOCK | m_numLockMask);
        QStringList matched;
        for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
            for (const Grab& grab : it->grabs) {
                if (grab.keyCode == keyCode &&
                    (grab.modifiers & ~(XCB_MOD_MASK_LOCK | m_numLockMask)) == chordState) {
                    matched.append(it.key());
                    // Stops at the first match, so each registration is matched once even though
                    // it holds several grabs for this key.
                    break;
                }
            }
        }
        // Called once per press, before any activated signal, with the server time of the press.
        if (!matched.isEmpty())
            ShortcutTimeline::begin(time);
        for (const QString& name : std::as_const(matched)) {
            qCDebug(lcGlobalHotkeys).nospace().noquote()
                << "grabbed " << name << " pressed (NumLock " << (event.numLock ? "on" : "off")
                << ", Caps Lock " << (event.capsLock ? "on" : "off") << ")";
            Q_EMIT activated(name);
        }
    }
    // keyEvent is emitted for every grabbed press and release, repeats included, after any
    // activated signals.
    Q_EMIT keyEvent(event);
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; masking it handles such events like the
    // server's own.
    const quint8 type = event->response_type & ~0x80;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Keys reported to the root window come from our grabs; keys for our own windows are Qt's.
        if (!m_roots.contains(key->event))
            return false;
        handleKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
        // Returning true consumes the event, so Qt never handles it.
        return true;
    }
    case XCB_MAPPING_NOTIFY: {
        auto* mapping =
            reinterpret_cast<xcb_mapping_notify_event_t*>(const_cast<xcb_generic_event_t*>(event));
        // A change to the pointer mapping leaves the keys as they are.
        if (mapping->request != XCB_MAPPING_POINTER)
            keymapChanged();
        // Returning false lets Qt see the notification as well.
        return false;
    }
    default:
        if (m_xkbFirstEvent && type == m_xkbFirstEvent) {
            // Every XKB event arrives under one core event code, and the second byte carries the
            // XKB event type.
            const quint8 xkbType = reinterpret_cast<const quint8*>(event)[1];
            if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
                keymapChanged();
            } else if (xkbType == XCB_XKB_STATE_NOTIFY) {
                // Another layout was switched to: a key missing from the old one may be in it.
                const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
                // Only a real group change regrabs, and it does so through scheduleRegrab without
                // the keymap quiet wait, since the keymap itself is unchanged.
                if (state->group != m_group) {
                    m_group = state->group;
                    scheduleRegrab();
                }
            }
        }
        return false;
    }
}
