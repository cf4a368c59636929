/*
 * Wraps SwipeGesture in a QObject that takes the times from a Clock and drives a hold timer. Each
 * input method first takes a snapshot of the offset, the expanded state and the pressed state. It
 * then passes the input to the gesture with the clock's current time and lets the returned Step
 * start or stop the hold timer. Last, announce emits a change signal for each of the three values
 * that now differs from the snapshot. The timer's timeout reaches the gesture through
 * onHoldElapsed in the same way.
 */
#include "Views/Gestures/PressHoldSwipe.h"

#include "Platform/Clock.h"

#include <cmath>

PressHoldSwipe::PressHoldSwipe(Clock& clock, QObject* parent)
    : PressHoldSwipe(clock, SwipeGesture::clipboardRow(), parent) {}

PressHoldSwipe::PressHoldSwipe(Clock& clock, SwipeGesture::Rules rules, QObject* parent)
    : QObject(parent), m_clock(clock), m_gesture(rules), m_holdTimer(clock.createTimer()) {
    // The timer comes from the clock, so a manual clock also decides when the hold elapses.
    connect(m_holdTimer.get(), &Timer::timeout, this, &PressHoldSwipe::onHoldElapsed);
}

PressHoldSwipe::~PressHoldSwipe() = default;

PressHoldSwipe::Observed PressHoldSwipe::observe() const {
    return {m_gesture.offset(), m_gesture.isExpanded(), m_gesture.isPressed()};
}

void PressHoldSwipe::announce(const Observed& before) {
    const Observed now = observe();
    if (now.pressed != before.pressed)
        Q_EMIT pressedChanged(now.pressed);
    if (now.expanded != before.expanded)
        Q_EMIT expandedChanged(now.expanded);
    if (now.offset != before.offset)
        Q_EMIT offsetChanged(now.offset);
}

void PressHoldSwipe::apply(const SwipeGesture::Step& step) {
    if (step.stopHoldTimer)
        m_holdTimer->stop();
    // holdDuration is in seconds and is rounded to whole milliseconds: 0.4 becomes 400.
    if (step.startHoldTimer)
        m_holdTimer->start(int(std::lround(m_gesture.rules().holdDuration * 1000.0)));
}

void PressHoldSwipe::press() {
    const Observed before = observe();
    // Stopped before the new press, so a timer still running from an earlier press cannot fire
    // into this one.
    m_holdTimer->stop();
    apply(m_gesture.press(m_clock.now()));
    announce(before);
}

void PressHoldSwipe::move(QPointF translation) {
    const Observed before = observe();
    apply(m_gesture.move(translation, m_clock.now()));
    announce(before);
}

void PressHoldSwipe::release(QPointF translation) {
    const Observed before = observe();
    // Stopped before the gesture's release, so a hold cannot elapse after the finger is up.
    m_holdTimer->stop();
    const SwipeGesture::Release result = m_gesture.release(translation, m_clock.now());
    // The state signals go out before the outcome signal, so handlers of tapped or swiped see the
    // gesture's state after the release.
    announce(before);
    switch (result.outcome) {
    case SwipeGesture::Outcome::Left:
        Q_EMIT swipedLeft();
        break;
    case SwipeGesture::Outcome::Right:
        Q_EMIT swipedRight();
        break;
    case SwipeGesture::Outcome::Tap:
        Q_EMIT tapped();
        break;
    case SwipeGesture::Outcome::None:
        break;
    }
}

void PressHoldSwipe::cancel() {
    const Observed before = observe();
    m_holdTimer->stop();
    m_gesture.cancel();
    announce(before);
}

void PressHoldSwipe::onHoldElapsed() {
    const Observed before = observe();
    m_gesture.holdElapsed();
    announce(before);
}
