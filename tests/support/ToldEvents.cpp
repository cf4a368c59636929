/*
 * Records each accessibility event AccessibleRoles passes to its listener into m_events, then
 * answers queries over that list; the constructor installs the listener and the destructor
 * replaces it with an empty one, since the lambda captures this.
 */
#include "ToldEvents.h"

#include "Views/Controls/AccessibleRoles.h"

ToldEvents::ToldEvents(std::function<void(QAccessibleEvent*)> also) {
    AccessibleRoles::setListener([this, also = std::move(also)](QAccessibleEvent* event) {
        // Stays empty unless the event is a state change.
        QAccessible::State changed;
        if (event->type() == QAccessible::StateChanged)
            changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        QAccessibleInterface* node = event->accessibleInterface();
        // The name is read now, as told, and is empty without an interface.
        m_events.append(
            {event->type(), event->object(), changed, node ? node->text(QAccessible::Name) : QString()});
        if (also)
            also(event);
    });
}

ToldEvents::~ToldEvents() {
    AccessibleRoles::setListener({});
}

bool ToldEvents::told(QAccessible::Event type, const QObject* object) const {
    for (const Event& event : m_events) {
        if (event.type == type && event.object == object)
            return true;
    }
    return false;
}

QStringList ToldEvents::said() const {
    QStringList names;
    for (const Event& event : m_events) {
        // Only ObjectShow events count as something said.
        if (event.type == QAccessible::ObjectShow)
            names.append(event.name);
    }
    return names;
}
