/*
 * Glides a scroll bar's value property with a single reused QPropertyAnimation. scrollTo clamps
 * the value, stops any running glide and then either jumps or starts from the bar's current value.
 * targetValue reports the glide's end while it runs. m_bar is a QPointer, so once the bar is gone
 * scrollTo does nothing and targetValue reports 0.
 */
#include "Views/Animation/ScrollAnimator.h"

#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

ScrollAnimator::ScrollAnimator(QScrollBar* bar, QObject* parent)
    : QObject(parent), m_bar(bar), m_animation(new QPropertyAnimation(bar, "value", this)) {}

void ScrollAnimator::scrollTo(int value, int durationMs, QEasingCurve::Type easing) {
    if (!m_bar)
        return;
    // With a range of 0..500, a request for 800 goes to 500.
    const int target = std::clamp(value, m_bar->minimum(), m_bar->maximum());
    m_animation->stop();
    if (durationMs <= 0 || target == m_bar->value()) {
        m_bar->setValue(target);
        return;
    }
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(easing);
    // Starts from the current value, so a request made mid-glide carries on from where the bar is.
    m_animation->setStartValue(m_bar->value());
    m_animation->setEndValue(target);
    m_animation->start();
}

void ScrollAnimator::stop() {
    m_animation->stop();
}

bool ScrollAnimator::isRunning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

int ScrollAnimator::targetValue() const {
    if (isRunning())
        return m_animation->endValue().toInt();
    return m_bar ? m_bar->value() : 0;
}
