#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAccessibleEvent;

// What the panel's accessibility helpers tell a screen reader, heard as the tests' offscreen
// screens have no bridge to one: every event AccessibleRoles sends (a focus announced, a status
// said, a change of selection or of a tick), kept in order while the object lives.
class ToldEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        QAccessible::State changed; // for a state change
        QString name;               // the object's name as it was told
    };

    // also: called with each event as well (a test following the focus).
    explicit ToldEvents(std::function<void(QAccessibleEvent*)> also = {});
    ~ToldEvents();
    ToldEvents(const ToldEvents&) = delete;
    ToldEvents& operator=(const ToldEvents&) = delete;

    const QList<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // Whether an event of the type was told about the object.
    bool told(QAccessible::Event type, const QObject* object) const;
    // The names of the notifications shown, in order: what a reader was said.
    QStringList said() const;

private:
    QList<Event> m_events;
};
