#pragma once

#include "Platform/Clock.h"

#include <QList>
#include <QPointer>

// A clock for tests: time stands still until advance() moves it, firing every timer that falls
// due on the way, in order, with now() set to each timer's due time while it fires.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Timestamp start = Timestamp(700000000.0));
    ~ManualClock() override;

    Timestamp now() const override;
    std::unique_ptr<Timer> createTimer() override;

    void setNow(Timestamp now);
    void advance(qint64 milliseconds);
    void advanceSeconds(double seconds) { advance(qRound64(seconds * 1000.0)); }
    int activeTimerCount() const;

private:
    friend class ManualTimer;
    Timestamp m_start;
    qint64 m_elapsedMs = 0;
    QList<class ManualTimer*> m_timers;
};

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualClock* clock);
    ~ManualTimer() override;

    void start(int intervalMs) override;
    void startRepeating(int intervalMs) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    friend class ManualClock;
    ManualClock* m_clock;
    bool m_active = false;
    bool m_repeating = false;
    int m_intervalMs = 0;
    qint64 m_dueMs = 0;
    quint64 m_sequence = 0; // start order, to fire timers due at the same moment in order
};
