#pragma once

#include <QObject>

class Beat;
class Clock;
class Pasteboard;

// The one watch of the pasteboard that the clipboard history and the screenshot capture share:
// after a change of the pasteboard, both are woken together on the next tick of a 0.5 s beat
// counted from launch, so rapid copies merge as a 0.5 s poll would merge them, while a pasteboard
// at rest wakes nothing at all.
class PasteboardWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int beatMs = 500;

    PasteboardWatch(Pasteboard& pasteboard, Clock& clock, QObject* parent = nullptr);
    ~PasteboardWatch() override;

    Pasteboard& pasteboard() const { return m_pasteboard; }
    // A listener that could not look this time (a read still on its way) is woken again on the
    // next tick.
    void wakeAgain();

Q_SIGNALS:
    // The pasteboard may have changed since the last tick: each listener compares change counts.
    void tick();

private:
    Pasteboard& m_pasteboard;
    Beat* m_beat;
};
