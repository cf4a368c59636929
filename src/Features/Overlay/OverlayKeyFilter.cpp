#include "Features/Overlay/OverlayKeyFilter.h"

#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/Shared/KeyHold.h"
#include "Views/Controls/FocusRegions.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// X11's Lock modifier bit in the native key state.
constexpr quint32 x11LockMask = 0x2;

bool capsLockOn(const QKeyEvent* event) {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (event->nativeModifiers() & x11LockMask);
}

} // namespace

OverlayKeyFilter::OverlayKeyFilter(QWidget* root, OverlayController& controller, LocalKeyMonitor& keys)
    : QObject(root), m_root(root), m_controller(controller) {
    m_registration = keys.add(LocalKeyMonitor::Order::page,
                              [this](LocalKeyMonitor::Stage stage, QObject* receiver, QKeyEvent* event) {
                                  // Claim the key at the override stage so that no shortcut takes it;
                                  // it then arrives as a key press.
                                  if (stage == LocalKeyMonitor::Stage::release || !isForOverlay(receiver))
                                      return false;
                                  return handleKey(event, stage == LocalKeyMonitor::Stage::press);
                              });
}

bool OverlayKeyFilter::isForOverlay(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_root && widget->window() == m_root->window() && m_root->isVisible();
}

bool OverlayKeyFilter::handleKey(QKeyEvent* event, bool perform) {
    // A shortcut recorder that records must receive every chord as typed, and a preview opened from
    // the keyboard the key that closes it; at rest they are controls like any other.
    if (KeyHold::holds(QApplication::focusWidget()))
        return false;

    // Nothing here asks the clipboard: its owner may take seconds to answer, or never.
    OverlayKeyState state = m_controller.keyState();
    state.capsLock = capsLockOn(event);
    state.pasteKey = event->matches(QKeySequence::Paste);
    const OverlayKeyAction action = OverlayKeyRouter::route(state, event->key(), event->modifiers());
    if (action == OverlayKeyAction::none)
        return false;
    if (action == OverlayKeyAction::nextRegion || action == OverlayKeyAction::previousRegion) {
        // The regions are widgets of the page, which the controller does not know.
        return !perform || FocusRegions::move(m_root, action == OverlayKeyAction::nextRegion);
    }
    if (!perform)
        return true;
    return m_controller.perform(action);
}
