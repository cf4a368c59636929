/*
 * Holds the part of the hotkey backend shared by every platform: choosing the X11 grabs or the
 * backend that grabs nothing, counting pauses so that only the first pause and the last resume
 * reach setGrabsPaused(), keeping each name's trouble and announcing its changes, and describing
 * Qt key events where native key codes are unknown.
 */
#include "Platform/HotkeyBackend.h"

#include "Platform/NoGlobalHotkeys.h"
#include "Platform/X11/GlobalHotkeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The only modifiers a HotkeyEvent carries; keypad and other Qt flags are dropped.
constexpr Qt::KeyboardModifiers kEventModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

} // namespace

std::unique_ptr<HotkeyBackend> HotkeyBackend::create(Clock& clock) {
    if (GlobalHotkeys::isAvailable())
        return std::make_unique<GlobalHotkeys>(clock);
    return std::make_unique<NoGlobalHotkeys>();
}

void HotkeyBackend::pause() {
    // Two pauses then one resume keep the grabs paused; only the second resume lifts them.
    if (m_pauseCount++ == 0)
        setGrabsPaused(true);
}

void HotkeyBackend::resume() {
    // An unmatched resume is ignored, so the count never goes below zero.
    if (m_pauseCount == 0)
        return;
    if (--m_pauseCount == 0)
        setGrabsPaused(false);
}

std::optional<Qt::Key> HotkeyBackend::latinKey(const QKeyEvent&) const {
    return std::nullopt;
}

void HotkeyBackend::setTrouble(const QString& name, Trouble trouble) {
    // Compared before the update, so setting the same trouble again emits nothing; none is stored
    // as absence, which trouble() answers by default.
    const bool changed = this->trouble(name) != trouble;
    if (trouble == Trouble::none)
        m_troubles.remove(name);
    else
        m_troubles.insert(name, trouble);
    // Announced on the next turn: the grabs are often being made in a loop over them right now.
    if (changed)
        QMetaObject::invokeMethod(
            this, [this, name] { Q_EMIT availabilityChanged(name); }, Qt::QueuedConnection);
}

// The Qt key stands in for keyCode; capsLock and numLock stay false.
std::optional<HotkeyEvent> HotkeyBackend::fromQtKeyEvent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    HotkeyEvent result;
    result.kind = event.type() == QEvent::KeyPress ? HotkeyEvent::Kind::press : HotkeyEvent::Kind::release;
    result.keyCode = quint32(event.key());
    result.modifiers = event.modifiers() & kEventModifiers;
    result.keyModifier = modifierOfKey(event.key());
    result.autoRepeat = event.isAutoRepeat();
    return result;
}

// Both Super keys count as Meta and AltGr as GroupSwitch; any other key, locks included, is no
// modifier.
Qt::KeyboardModifiers HotkeyBackend::modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_AltGr:
        return Qt::GroupSwitchModifier;
    default:
        return {};
    }
}
