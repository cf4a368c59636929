/*
 * SystemClock reads the wall clock as a Timestamp and makes timers backed by a QTimer. QtTimer
 * passes the QTimer's timeout on as Timer::timeout, so users of Clock never touch QTimer.
 */
#include "Platform/Clock.h"

#include <QTimer>

#include <chrono>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        // A precise timer keeps millisecond accuracy, where Qt's default coarse timer may fire up
        // to 5% of the interval early or late.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }

    void start(int intervalMs) override {
        // The mode is set on every start, so one timer can switch between single-shot and
        // repeating use.
        m_timer.setSingleShot(true);
        m_timer.start(intervalMs);
    }
    void startRepeating(int intervalMs) override {
        m_timer.setSingleShot(false);
        m_timer.start(intervalMs);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

Timestamp SystemClock::now() const {
    using namespace std::chrono;
    // Whole microseconds are divided by 1e6, which keeps the fraction of a second in the
    // Timestamp.
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return Timestamp::fromUnixSeconds(static_cast<double>(sinceEpoch) / 1e6);
}

std::unique_ptr<Timer> SystemClock::createTimer() {
    return std::make_unique<QtTimer>();
}
