/*
 * Drives a SwipeGesture from absolute pointer positions, which it turns into translations from the
 * press position. It keeps its own published offset and, after a release, animates that offset
 * back to zero. A hold timer exists only when rules.stillRadius is not negative; without one, the
 * hold steps the gesture returns are ignored. press stops any slide-back and restarts the gesture,
 * while move and release do nothing unless a press is active. release reports the outcome through
 * released and then slides back, and settled is emitted once the offset reaches zero. Offset and
 * expanded signals are emitted only when the value actually changes.
 */
#include "Views/Gestures/RowSwipe.h"

#include "Platform/Clock.h"

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Builds an animation that always ends at 0.0; slideBack sets the start value each time it is
// used. Spring uses OutBack with overshoot 0.4 over 250 ms, and EaseOut uses OutCubic over 200 ms.
QVariantAnimation* createSlideBack(QObject* parent, SwipeGesture::SlideBack kind) {
    auto* animation = new QVariantAnimation(parent);
    switch (kind) {
    case SwipeGesture::SlideBack::Spring: {
        // Response 0.25 s, damping fraction 0.85: it passes its rest place by a hair.
        QEasingCurve spring(QEasingCurve::OutBack);
        spring.setOvershoot(0.4);
        animation->setDuration(250);
        animation->setEasingCurve(spring);
        break;
    }
    case SwipeGesture::SlideBack::EaseOut:
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        break;
    }
    animation->setEndValue(0.0);
    return animation;
}

} // namespace

RowSwipe::RowSwipe(SwipeGesture::Rules rules, Clock& clock, QObject* parent)
    : QObject(parent), m_gesture(rules), m_clock(clock) {
    // With a negative stillRadius, m_holdTimer stays null, so applyStep and the stop calls below
    // skip every hold step.
    if (rules.stillRadius >= 0.0) {
        m_holdTimer = clock.createTimer();
        connect(m_holdTimer.get(), &Timer::timeout, this, &RowSwipe::holdElapsed);
    }
}

RowSwipe::~RowSwipe() = default;

bool RowSwipe::isSettling() const {
    return m_slideBack && m_slideBack->state() == QAbstractAnimation::Running;
}

void RowSwipe::press(QPointF position) {
    // Stops a running slide-back, so its valueChanged cannot overwrite the offset of the new
    // press.
    if (m_slideBack)
        m_slideBack->stop();
    if (m_holdTimer)
        m_holdTimer->stop();
    const bool wasExpanded = isExpanded();
    m_pressPosition = position;
    applyStep(m_gesture.press(m_clock.now()));
    announceExpanded(wasExpanded);
    // Moves the published offset to wherever the gesture puts it, even if a slide-back had left it
    // partway.
    setOffset(m_gesture.offset());
}

bool RowSwipe::move(QPointF position) {
    // Returns false when there is no press, so the caller can tell the move was not taken.
    if (!isPressed())
        return false;
    const bool wasExpanded = isExpanded();
    applyStep(m_gesture.move(position - m_pressPosition, m_clock.now()));
    announceExpanded(wasExpanded);
    setOffset(m_gesture.offset());
    return true;
}

SwipeGesture::Outcome RowSwipe::release(QPointF position) {
    if (!isPressed())
        return SwipeGesture::Outcome::None;
    if (m_holdTimer)
        m_holdTimer->stop();
    const bool wasExpanded = isExpanded();
    const SwipeGesture::Outcome outcome =
        m_gesture.release(position - m_pressPosition, m_clock.now()).outcome;
    announceExpanded(wasExpanded);
    // A handler of released may destroy this object. The QPointer becomes null in that case, and
    // the slide-back is then skipped.
    const QPointer<RowSwipe> self(this);
    Q_EMIT released(outcome);
    if (self)
        slideBack(outcome);
    return outcome;
}

// Unlike release, cancel jumps straight to 0 with no animation, no released signal and no settled
// signal.
void RowSwipe::cancel() {
    if (m_holdTimer)
        m_holdTimer->stop();
    if (m_slideBack)
        m_slideBack->stop();
    const bool wasExpanded = isExpanded();
    m_gesture.cancel();
    announceExpanded(wasExpanded);
    setOffset(0.0);
}

void RowSwipe::setOffset(double offset) {
    // Uses exact comparison, so only a repeated identical value is dropped; every animation frame
    // that changes the value is still emitted.
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged(offset);
}

void RowSwipe::announceExpanded(bool wasExpanded) {
    if (isExpanded() != wasExpanded)
        Q_EMIT expandedChanged(isExpanded());
}

void RowSwipe::applyStep(const SwipeGesture::Step& step) {
    if (!m_holdTimer)
        return;
    if (step.stopHoldTimer)
        m_holdTimer->stop();
    if (step.startHoldTimer)
        m_holdTimer->start(int(std::lround(m_gesture.rules().holdDuration * 1000.0)));
}

void RowSwipe::holdElapsed() {
    const bool wasExpanded = isExpanded();
    m_gesture.holdElapsed();
    announceExpanded(wasExpanded);
}

// Goes straight to rest and emits settled when the offset is already 0, or when the rules ask a
// swipe to rest at once. Otherwise it animates from the current offset to 0.
void RowSwipe::slideBack(SwipeGesture::Outcome outcome) {
    const bool swiped = outcome == SwipeGesture::Outcome::Left || outcome == SwipeGesture::Outcome::Right;
    if (m_offset == 0.0 || (swiped && m_gesture.rules().restsAtOnceAfterSwipe)) {
        setOffset(0.0);
        Q_EMIT settled();
        return;
    }
    // Created on first use and kept for reuse. Its finished handler sets exactly 0.0 before
    // emitting settled.
    if (!m_slideBack) {
        m_slideBack = createSlideBack(this, m_gesture.rules().slideBack);
        connect(m_slideBack, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setOffset(value.toDouble()); });
        connect(m_slideBack, &QVariantAnimation::finished, this, [this] {
            setOffset(0.0);
            Q_EMIT settled();
        });
    }
    // Stopped first so that the new start value applies and a running slide-back restarts from the
    // current offset.
    m_slideBack->stop();
    m_slideBack->setStartValue(m_offset);
    m_slideBack->start();
}
