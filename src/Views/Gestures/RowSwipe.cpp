#include "Views/Gestures/RowSwipe.h"

#include "Platform/Clock.h"
#include "Views/Animation/SpringBackAnimation.h"

#include <QVariantAnimation>

#include <algorithm>

RowSwipe::RowSwipe(SwipeGesture::Rules rules, Clock& clock, QObject* parent)
    : QObject(parent), m_gesture(rules), m_clock(clock) {}

void RowSwipe::press(QPointF globalPosition) {
    if (m_springBack)
        m_springBack->stop();
    setOffset(0.0);
    m_pressPosition = globalPosition;
    m_gesture.press(m_clock.now());
}

bool RowSwipe::move(QPointF globalPosition) {
    if (!m_gesture.isPressed())
        return false;
    m_gesture.move(globalPosition - m_pressPosition, m_clock.now());
    setOffset(m_gesture.offset());
    return true;
}

SwipeGesture::Outcome RowSwipe::release(QPointF globalPosition) {
    const SwipeGesture::Release release = m_gesture.release(globalPosition - m_pressPosition, m_clock.now());
    springBack();
    return release.outcome;
}

double RowSwipe::pinLabelOpacity() const {
    return m_offset < 0 ? std::min(-m_offset / threshold(), 1.0) : 0.0;
}

double RowSwipe::deleteLabelOpacity() const {
    return m_offset > 0 ? std::min(m_offset / threshold(), 1.0) : 0.0;
}

void RowSwipe::setOffset(double offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged(offset);
}

void RowSwipe::springBack() {
    if (m_offset == 0.0) {
        Q_EMIT settled();
        return;
    }
    if (!m_springBack) {
        m_springBack = SpringBackAnimation::create(this, [this](double offset) { setOffset(offset); });
        connect(m_springBack, &QVariantAnimation::finished, this, [this] {
            if (!m_gesture.isPressed())
                Q_EMIT settled();
        });
    }
    m_springBack->stop();
    m_springBack->setStartValue(m_offset);
    m_springBack->start();
}
