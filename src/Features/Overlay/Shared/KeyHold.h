#pragma once

class QWidget;

// A widget that takes every key for itself for a while: a shortcut recorder while it records, a
// page while something opened from the keyboard (a preview, a whole text) waits for the key that
// closes it. While the widget with the keyboard, or one of its parents, holds the keys, the
// overlay's own keys (Escape among them) leave them alone and they arrive as typed.
namespace KeyHold {

void set(QWidget* widget, bool holding);
// Whether focus, or a widget it lies in, holds the keys.
bool holds(const QWidget* focus);

} // namespace KeyHold
