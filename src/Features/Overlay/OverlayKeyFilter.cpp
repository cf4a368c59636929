#include "Features/Overlay/OverlayKeyFilter.h"

#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/PasteClassifier.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// X11's Lock modifier bit in the native key state.
constexpr quint32 x11LockMask = 0x2;

bool capsLockOn(const QKeyEvent* event) {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (event->nativeModifiers() & x11LockMask);
}

template <typename Edit> bool undoRedo(QWidget* widget, bool redo) {
    auto* edit = qobject_cast<Edit*>(widget);
    if (!edit || edit->isReadOnly())
        return false;
    if (redo)
        edit->redo();
    else
        edit->undo();
    return true;
}

} // namespace

OverlayKeyFilter::OverlayKeyFilter(QWidget* root, OverlayController& controller)
    : QObject(root), m_root(root), m_controller(controller) {
    qApp->installEventFilter(this);
}

OverlayKeyFilter::~OverlayKeyFilter() {
    qApp->removeEventFilter(this);
}

bool OverlayKeyFilter::isForOverlay(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_root && widget->window() == m_root->window() && m_root->isVisible();
}

bool OverlayKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !isForOverlay(watched))
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut takes it; it then arrives as a key press.
        if (!handleKey(keyEvent, false))
            return false;
        event->accept();
        return true;
    }
    return handleKey(keyEvent, true);
}

bool OverlayKeyFilter::handleKey(QKeyEvent* event, bool perform) {
    QWidget* focus = QApplication::focusWidget();
    // A shortcut recorder must receive every chord as typed.
    if (qobject_cast<QKeySequenceEdit*>(focus))
        return false;

    OverlayKeyState state = m_controller.keyState([] {
        return PasteClassifier::holdsPicture(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    });
    state.capsLock = capsLockOn(event);
    // Asking the clipboard can be slow; the claim during the override stage need not know.
    if (!perform)
        state.clipboardHoldsPicture = {};
    const OverlayKeyAction action = OverlayKeyRouter::route(state, event->key(), event->modifiers());
    if (action == OverlayKeyAction::none)
        return false;
    if (!perform)
        return true;

    if (action == OverlayKeyAction::undo || action == OverlayKeyAction::redo) {
        const bool redo = action == OverlayKeyAction::redo;
        return undoRedo<QTextEdit>(focus, redo) || undoRedo<QPlainTextEdit>(focus, redo) ||
               undoRedo<QLineEdit>(focus, redo);
    }
    return m_controller.perform(action);
}
