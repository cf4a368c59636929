/*
 * Entering restarts the delay, and its timeout shows the hint only if hints are still enabled.
 * Leaving, or disabling, stops the delay and hides the hint, and setShown emits shownChanged only
 * when the state really changes.
 */
#include "Features/Overlay/Chrome/HoverHint.h"

#include "Platform/Clock.h"

HoverHint::HoverHint(Clock& clock, QObject* parent) : QObject(parent), m_delay(clock.createTimer()) {
    connect(m_delay.get(), &Timer::timeout, this, [this] { setShown(m_enabled); });
}

HoverHint::~HoverHint() = default;

void HoverHint::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        m_delay->stop();
        setShown(false);
    }
}

void HoverHint::pointerEntered() {
    m_delay->stop();
    if (m_enabled)
        m_delay->start(delayMs);
}

void HoverHint::pointerLeft() {
    m_delay->stop();
    setShown(false);
}

void HoverHint::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}
