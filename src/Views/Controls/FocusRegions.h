#pragma once

class QWidget;

// The regions of a window that F6 and Shift+F6 move the keyboard between (the note, the toolbar,
// the list), so controls that Tab cannot reach from a text field that types tabs can be reached
// from the keyboard all the same. Within a region Tab goes on as usual.
namespace FocusRegions {

// Makes widget one of the regions of its window.
void mark(QWidget* region);
bool isRegion(const QWidget* widget);

// Gives the keyboard to the next (or previous) region under root that can take it, in reading
// order from the one that has it now: the region itself when it takes focus from Tab, else its
// first control that does. False when root has no such region.
bool move(QWidget* root, bool forward);

} // namespace FocusRegions
