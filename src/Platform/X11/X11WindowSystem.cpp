#include "Platform/X11/X11WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcWindowSystem, "com.brimwell.app.WindowSystem")

namespace {

constexpr uint32_t allWorkspaces = 0xFFFFFFFF;
constexpr uint32_t netWmStateAdd = 1;
// Source indication "pager": the request comes from the user's own action (a shortcut, the tray
// menu), so window managers honour it instead of treating it as focus stealing.
constexpr uint32_t sourceUserAction = 2;
constexpr char blurBehindRegion[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";

template <typename Reply> struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply<Reply>>;

} // namespace

X11WindowSystem::X11WindowSystem(QObject* parent) : WindowSystem(parent) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_connection = x11->connection();
    if (!m_connection) {
        qCWarning(lcWindowSystem) << "No X11 connection; window states and outside clicks are unavailable";
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem > 0)
        m_root = screens.data->root;

    const char name[] = "XInputExtension";
    ReplyPointer<xcb_query_extension_reply_t> extension(xcb_query_extension_reply(
        m_connection, xcb_query_extension(m_connection, sizeof(name) - 1, name), nullptr));
    if (extension && extension->present) {
        // Qt has negotiated XInput 2 already; asking again for an older version would be refused,
        // so only ask for at least what Qt uses.
        ReplyPointer<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
            m_connection, xcb_input_xi_query_version(m_connection, 2, 4), nullptr));
        if (!version || version->major_version >= 2)
            m_xinputOpcode = extension->major_opcode;
    }
    if (m_xinputOpcode < 0)
        qCWarning(lcWindowSystem) << "XInput 2 is missing; clicks outside the overlay cannot be seen";
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowSystem::~X11WindowSystem() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

uint32_t X11WindowSystem::atom(const char* name) {
    const QByteArray key(name);
    if (auto it = m_atoms.constFind(key); it != m_atoms.cend())
        return *it;
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()), nullptr));
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    m_atoms.insert(key, value);
    return value;
}

uint32_t X11WindowSystem::existingAtom(const char* name) {
    const auto length = uint16_t(std::strlen(name));
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, length, name), nullptr));
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

bool X11WindowSystem::hasCompositor() {
    // The compositor of the first screen, whose root window this class works with.
    const uint32_t owned = atom("_NET_WM_CM_S0");
    ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, owned), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// A window manager that handles a hint says so on the root window: in _NET_SUPPORTED, or (as
// KWin's effects do) with a root property named after the hint.
bool X11WindowSystem::rootAnnounces(uint32_t wanted) {
    ReplyPointer<xcb_get_property_reply_t> supported(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (supported && supported->format == 32) {
        const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(supported.get()));
        const int count = xcb_get_property_value_length(supported.get()) / 4;
        if (std::find(atoms, atoms + count, wanted) != atoms + count)
            return true;
    }
    ReplyPointer<xcb_list_properties_reply_t> properties(
        xcb_list_properties_reply(m_connection, xcb_list_properties(m_connection, m_root), nullptr));
    if (!properties)
        return false;
    const xcb_atom_t* names = xcb_list_properties_atoms(properties.get());
    const int count = xcb_list_properties_atoms_length(properties.get());
    return std::find(names, names + count, wanted) != names + count;
}

std::optional<QColor> X11WindowSystem::colourAround(const QRect& area) {
    if (!m_connection || area.isEmpty())
        return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return std::nullopt;
    // What the screen shows (the compositor's output included), a few pixels around the area.
    constexpr int ring = 3;
    const QRect grabbed = area.adjusted(-ring, -ring, ring, ring).intersected(screen->geometry());
    const QPoint origin = grabbed.topLeft() - screen->geometry().topLeft();
    const QImage image =
        screen->grabWindow(0, origin.x(), origin.y(), grabbed.width(), grabbed.height()).toImage();
    if (image.isNull())
        return std::nullopt;
    // The image may be in device pixels.
    const qreal scale = grabbed.width() > 0 ? qreal(image.width()) / grabbed.width() : 1.0;
    const QRect inner((area.topLeft() - grabbed.topLeft()) * scale, area.size() * scale);
    return ringColour(image, inner, qMax(1, qRound(ring * scale)));
}

bool X11WindowSystem::offersBlurBehind() {
    if (!m_connection || !m_root)
        return false;
    const uint32_t blur = existingAtom(blurBehindRegion);
    return blur != XCB_ATOM_NONE && hasCompositor() && rootAnnounces(blur);
}

void X11WindowSystem::setBlurBehind(QWidget* window, const QRegion& region) {
    if (!m_connection || !window)
        return;
    const auto id = uint32_t(window->winId());
    const uint32_t property = atom(blurBehindRegion);
    if (region.isEmpty()) {
        xcb_delete_property(m_connection, id, property);
    } else {
        // The property is in device pixels: x, y, width and height of each rectangle.
        const qreal ratio = window->devicePixelRatioF();
        QList<uint32_t> values;
        for (const QRect& rect : region) {
            const QRect device(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                               QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
            values << uint32_t(device.x()) << uint32_t(device.y()) << uint32_t(device.width())
                   << uint32_t(device.height());
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.constData());
    }
    xcb_flush(m_connection);
}

void X11WindowSystem::sendRootMessage(uint32_t window, uint32_t type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof(data));
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11WindowSystem::keepAboveOnAllWorkspaces(QWidget* window) {
    if (!m_connection || !window)
        return;
    const auto id = uint32_t(window->winId());
    const uint32_t netWmState = atom("_NET_WM_STATE");
    const uint32_t wanted[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                               atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    const uint32_t netWmDesktop = atom("_NET_WM_DESKTOP");

    if (!window->isVisible()) {
        // Before mapping, the window's own properties are what the window manager reads; keep the
        // states Qt already wrote there.
        QList<uint32_t> states;
        ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (reply && reply->format == 32) {
            const auto* existing = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            for (int i = 0; i < count; ++i)
                states.append(existing[i]);
        }
        for (uint32_t state : wanted) {
            if (!states.contains(state))
                states.append(state);
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allWorkspaces);
    } else {
        sendRootMessage(id, netWmState, {netWmStateAdd, wanted[0], wanted[1], sourceUserAction, 0});
        sendRootMessage(id, netWmState, {netWmStateAdd, wanted[2], wanted[3], sourceUserAction, 0});
        sendRootMessage(id, netWmDesktop, {allWorkspaces, sourceUserAction, 0, 0, 0});
    }
    xcb_flush(m_connection);
}

void X11WindowSystem::activate(QWidget* window) {
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // Shown again within moments of being hidden, the window is still Qt's focus window (Qt waits
    // a little before it believes a focus-out), so the focus-in that follows changes nothing and
    // its widgets are never made active again: keys reach the focused widget, but the application
    // has no focus widget (F6, a paste's destination and the text field recognised text goes to
    // all ask for it). Make them active as the focus-in would have.
    if (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == window->windowHandle() &&
        !window->isActiveWindow())
        QApplication::setActiveWindow(window);
    else if (!window->isActiveWindow())
        activateWidgetsOnFocusIn(window);
    if (!m_connection)
        return;
    sendRootMessage(uint32_t(window->winId()), atom("_NET_ACTIVE_WINDOW"),
                    {sourceUserAction, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(m_connection);
}

void X11WindowSystem::activateWidgetsOnFocusIn(QWidget* window) {
    // Given back the keyboard as a window-modal dialog above it goes (a folder picked), the window
    // becomes Qt's focus window while the dialog still blocks it, and Qt leaves its widgets
    // inactive for good: the keys go nowhere and Tab moves nothing. Its widgets are made active as
    // the window gets the focus-in, the next window to get one either way.
    const QPointer<QWidget> target(window);
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [target, connection](QWindow* focus) {
            if (!focus)
                return; // the dialog's window went first
            QObject::disconnect(*connection);
            if (target && focus == target->windowHandle() && !target->isActiveWindow())
                QApplication::setActiveWindow(target);
        });
}

bool X11WindowSystem::selectRawPresses(bool on) {
    if (!m_connection || m_xinputOpcode < 0)
        return false;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);
    return true;
}

void X11WindowSystem::setWatchingMousePresses(bool watching) {
    if (watching == m_watching)
        return;
    m_watching = watching;
    selectRawPresses(watching);
}

QPoint X11WindowSystem::cursorPosition() const {
    return QCursor::pos();
}

bool X11WindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_xinputOpcode < 0 || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
        return false;
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (generic->extension != m_xinputOpcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    const auto* press = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
    if (m_watching && (press->detail == 1 || press->detail == 3)) {
        // Raw events carry no position; the pointer has not moved since the press in any way
        // that matters for telling inside from outside.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT mousePressed(cursorPosition()); }, Qt::QueuedConnection);
    }
    return true;
}
