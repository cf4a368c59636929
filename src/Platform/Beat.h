#pragma once

#include "Platform/Timestamp.h"

#include <QObject>

#include <memory>

class Clock;
class Timer;

// A beat of a fixed interval counted from its start, whose ticks wake nothing unless asked for:
// arm() makes the next tick of the beat fire, once. A listener that arms it on every change so
// wakes only after a change, and a burst of changes within one interval is told by one tick, where
// a repeating timer would have told it, without the repeating timer's idle wake-ups.
class Beat : public QObject {
    Q_OBJECT
public:
    Beat(Clock& clock, int intervalMs, QObject* parent = nullptr);
    ~Beat() override;

    int intervalMs() const { return m_intervalMs; }
    // The beat counts from now; an armed tick is dropped.
    void restart();
    // The next tick of the beat fires, unless one is armed already.
    void arm();
    void stop();
    bool isArmed() const;

Q_SIGNALS:
    void tick();

private:
    Clock& m_clock;
    const int m_intervalMs;
    std::unique_ptr<Timer> m_timer;
    Timestamp m_epoch;
};
