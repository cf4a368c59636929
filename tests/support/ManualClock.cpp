/*
 * Simulated time for tests: the clock counts elapsed milliseconds from a start timestamp and lists
 * its live timers, which join the list when constructed and leave it when destroyed. advance()
 * fires due timers one at a time, earliest first, and breaks ties between timers due together by
 * start sequence.
 */
#include "ManualClock.h"

namespace {
quint64 g_nextSequence = 0;
}

ManualClock::ManualClock(Timestamp start) : m_start(start) {}

// Timers may outlive the clock; clearing their pointer keeps their destructors off the freed list.
ManualClock::~ManualClock() {
    for (ManualTimer* timer : std::as_const(m_timers))
        timer->m_clock = nullptr;
}

Timestamp ManualClock::now() const {
    return m_start.addSeconds(static_cast<double>(m_elapsedMs) / 1000.0);
}

std::unique_ptr<Timer> ManualClock::createTimer() {
    return std::make_unique<ManualTimer>(this);
}

void ManualClock::setNow(Timestamp now) {
    m_start = now;
    m_elapsedMs = 0;
    // Rebasing time voids every due time, so all timers stop.
    for (ManualTimer* timer : std::as_const(m_timers))
        timer->m_active = false;
}

void ManualClock::advance(qint64 milliseconds) {
    const qint64 target = m_elapsedMs + milliseconds;
    // Rescans after each firing, since a handler may start, stop or delete timers; e.g. in
    // advance(200), a timer started for 50 while another fires at 100 then fires at 150.
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* timer : std::as_const(m_timers)) {
            if (!timer->m_active || timer->m_dueMs > target)
                continue;
            if (!next || timer->m_dueMs < next->m_dueMs ||
                (timer->m_dueMs == next->m_dueMs && timer->m_sequence < next->m_sequence))
                next = timer;
        }
        if (!next)
            break;
        m_elapsedMs = std::max(m_elapsedMs, next->m_dueMs);
        if (next->m_repeating) {
            // A zero interval still moves one millisecond per repeat, so the loop ends.
            next->m_dueMs += std::max(1, next->m_intervalMs);
            next->m_sequence = g_nextSequence++;
        } else {
            next->m_active = false;
        }
        Q_EMIT next->timeout();
    }
    m_elapsedMs = target;
}

int ManualClock::activeTimerCount() const {
    int count = 0;
    for (const ManualTimer* timer : m_timers)
        count += timer->m_active ? 1 : 0;
    return count;
}

ManualTimer::ManualTimer(ManualClock* clock) : m_clock(clock) {
    m_clock->m_timers.append(this);
}

ManualTimer::~ManualTimer() {
    if (m_clock)
        m_clock->m_timers.removeOne(this);
}

void ManualTimer::start(int intervalMs) {
    m_active = true;
    m_repeating = false;
    m_intervalMs = intervalMs;
    m_dueMs = (m_clock ? m_clock->m_elapsedMs : 0) + intervalMs;
    m_sequence = g_nextSequence++;
}

void ManualTimer::startRepeating(int intervalMs) {
    start(intervalMs);
    m_repeating = true;
}
