#pragma once

#include "Platform/Timestamp.h"

#include <QObject>

#include <memory>

// A restartable timer created by a Clock. Single-shot unless started as repeating. Production
// timers are precise QTimers; the tests' manual clock fires them when its time is advanced.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(int intervalMs) = 0;
    virtual void startRepeating(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// The source of "now" and of delayed work. Everything that waits on time takes a Clock so tests
// can run a 2 s debounce without sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Timestamp now() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

class SystemClock final : public Clock {
public:
    Timestamp now() const override;
    std::unique_ptr<Timer> createTimer() override;
};
