/*
 * Beat measures time from m_epoch on the Clock and arms a single-shot Timer for the rest of the
 * current interval, so ticks stay on multiples of the interval counted from the start or last
 * restart().
 */
#include "Platform/Beat.h"

#include "Platform/Clock.h"

#include <cmath>

Beat::Beat(Clock& clock, int intervalMs, QObject* parent)
    : QObject(parent), m_clock(clock), m_intervalMs(intervalMs), m_timer(clock.createTimer()),
      m_epoch(clock.now()) {
    connect(m_timer.get(), &Timer::timeout, this, &Beat::tick);
}

Beat::~Beat() = default;

void Beat::restart() {
    m_timer->stop();
    m_epoch = m_clock.now();
}

void Beat::arm() {
    if (m_timer->isActive())
        return;
    qint64 elapsedMs = std::llround(m_clock.now().secondsSince(m_epoch) * 1000.0);
    if (elapsedMs < 0) {
        // The system clock went back: the beat starts again from now.
        m_epoch = m_clock.now();
        elapsedMs = 0;
    }
    // With a 1000 ms interval and 2300 ms elapsed, 2300 % 1000 is 300, so the timer waits 700 ms;
    // at exactly 2000 ms it waits a full 1000.
    m_timer->start(int(m_intervalMs - elapsedMs % m_intervalMs));
}

void Beat::stop() {
    m_timer->stop();
}

bool Beat::isArmed() const {
    return m_timer->isActive();
}
