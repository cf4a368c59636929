#include "Platform/LocalKeyMonitor.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

LocalKeyMonitor::Registration::Registration(Registration&& other) noexcept
    : m_monitor(std::move(other.m_monitor)), m_id(std::exchange(other.m_id, 0)) {}

LocalKeyMonitor::Registration& LocalKeyMonitor::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        m_monitor = std::move(other.m_monitor);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

LocalKeyMonitor::Registration::~Registration() {
    reset();
}

void LocalKeyMonitor::Registration::reset() {
    if (m_monitor && m_id != 0)
        m_monitor->remove(m_id);
    m_monitor = nullptr;
    m_id = 0;
}

LocalKeyMonitor::LocalKeyMonitor(QObject* parent) : QObject(parent) {
    // Made before the application object (a test's environment may be), it hears no keys.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LocalKeyMonitor::~LocalKeyMonitor() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

LocalKeyMonitor::Registration LocalKeyMonitor::add(Order order, Handler handler) {
    const quint64 id = m_nextId++;
    // After every handler of the same or an earlier order.
    const auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                       [order](const Entry& entry) { return entry.order > order; });
    m_entries.insert(position, Entry{order, id, std::make_shared<Handler>(std::move(handler))});
    return Registration(this, id);
}

void LocalKeyMonitor::remove(quint64 id) {
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

bool LocalKeyMonitor::isRegistered(quint64 id) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [id](const Entry& entry) { return entry.id == id; });
}

bool LocalKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (m_redelivering)
        return false; // a Latin chord on its way to the widget, offered to the handlers already
    Stage stage;
    switch (event->type()) {
    case QEvent::ContextMenu:
        return offerMenuRequest(watched, *static_cast<QContextMenuEvent*>(event));
    case QEvent::ShortcutOverride:
        stage = Stage::claim;
        break;
    case QEvent::KeyPress:
        stage = Stage::press;
        break;
    case QEvent::KeyRelease:
        stage = Stage::release;
        break;
    default:
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_menuKeyTaken && stage != Stage::release) {
        // The press whose request a handler took already.
        if (key->key() == Qt::Key_Menu) {
            if (stage == Stage::press)
                m_menuKeyTaken = false;
            else
                event->accept();
            return true;
        }
        m_menuKeyTaken = false;
    }
    bool taken = offer(stage, watched, key, Order::heldKey);
    if (!taken && stage != Stage::release) {
        if (const std::unique_ptr<QKeyEvent> latin = asLatinChord(*key)) {
            taken = offer(stage, watched, latin.get(), Order::window);
            // Nothing of Brimwell's took it: the widget's own keys (copy, paste, select all in a
            // text field) go by the Latin key too.
            if (!taken && isWidget(watched))
                taken = redeliver(watched, latin.get());
        }
    }
    if (taken && stage == Stage::claim)
        event->accept();
    return taken;
}

bool LocalKeyMonitor::offer(Stage stage, QObject* receiver, QKeyEvent* event, Order first) {
    // A handler may register or remove handlers (a window closing on its key): ask those
    // registered now, each only while it still is.
    const std::vector<Entry> entries = m_entries;
    for (const Entry& entry : entries) {
        if (entry.order >= first && isRegistered(entry.id) && (*entry.handler)(stage, receiver, event))
            return true;
    }
    return false;
}

bool LocalKeyMonitor::offerMenuRequest(QObject* receiver, const QContextMenuEvent& request) {
    // Sent to the window first, then to the widget with the keyboard; the handlers act on widgets.
    if (request.reason() != QContextMenuEvent::Keyboard || !isWidget(receiver))
        return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, request.modifiers());
    m_menuKeyTaken = offer(Stage::press, receiver, &press, Order::heldKey);
    return m_menuKeyTaken;
}

bool LocalKeyMonitor::redeliver(QObject* widget, QKeyEvent* latin) {
    const QScopedValueRollback guard(m_redelivering, true);
    latin->setAccepted(false);
    QCoreApplication::sendEvent(widget, latin);
    return latin->isAccepted();
}

std::unique_ptr<QKeyEvent> LocalKeyMonitor::asLatinChord(const QKeyEvent& event) const {
    if (!m_latinKey || !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return nullptr;
    const std::optional<Qt::Key> latin = m_latinKey(event);
    if (!latin || *latin == event.key())
        return nullptr;
    return std::make_unique<QKeyEvent>(event.type(), *latin, event.modifiers(), event.nativeScanCode(),
                                       event.nativeVirtualKey(), event.nativeModifiers(), event.text(),
                                       event.isAutoRepeat(), event.count());
}
