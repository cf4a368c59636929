/*
 * Counts nested pauses and signals only when the count leaves or returns to zero; a resume() with
 * no pause is ignored.
 */
#include "Services/Hotkey/HotkeyPause.h"

HotkeyPause::~HotkeyPause() = default;

void HotkeyPause::pause() {
    if (m_count++ == 0)
        Q_EMIT pausedChanged(true);
}

void HotkeyPause::resume() {
    if (m_count == 0)
        return;
    if (--m_count == 0)
        Q_EMIT pausedChanged(false);
}
