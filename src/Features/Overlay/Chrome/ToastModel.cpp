/*
 * Keeps one visible flag per toast and emits visibilityChanged only when a flag flips. Each show
 * starts its own clock timer that clears the flag on timeout.
 */
#include "Features/Overlay/Chrome/ToastModel.h"

#include "Platform/Clock.h"

#include <algorithm>

ToastModel::ToastModel(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

ToastModel::~ToastModel() = default;

bool ToastModel::isVisible(Toast toast) const {
    return m_visible[static_cast<size_t>(toast)];
}

void ToastModel::show(Toast toast, int durationMs) {
    // Timers no longer active are dropped first, so the list holds only pending hides.
    std::erase_if(m_hideTimers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });

    setVisible(toast, true);
    auto timer = m_clock.createTimer();
    connect(timer.get(), &Timer::timeout, this, [this, toast] { setVisible(toast, false); });
    timer->start(durationMs);
    m_hideTimers.push_back(std::move(timer));
}

void ToastModel::showRecognitionNotice(const QString& text) {
    // Set before any signal, since the view reads this text when the notice shows. setVisible
    // emits nothing for a notice already shown, hence the explicit signal.
    m_recognitionNoticeText = text;
    // A second notice while the first shows replaces its text.
    if (isVisible(Toast::recognitionNotice))
        Q_EMIT visibilityChanged(Toast::recognitionNotice, true);
    show(Toast::recognitionNotice, recognitionNoticeDurationMs);
}

void ToastModel::setVisible(Toast toast, bool visible) {
    bool& current = m_visible[static_cast<size_t>(toast)];
    if (current == visible)
        return;
    current = visible;
    Q_EMIT visibilityChanged(toast, visible);
}
