#pragma once

#include <QtGlobal>

// The steps from a global shortcut's key press to the panel on screen, with the milliseconds since
// the X server took the key, logged at debug level in the "com.brimwell.app.Shortcut" category for
// anyone asking why a press was slow:  QT_LOGGING_RULES="com.brimwell.app.Shortcut.debug=true" brimwell
// The first step's figure is as fine as the server's clock (a few ms); the steps after it are counted
// on this process's own clock from there. Costs nothing while the category is off.
class ShortcutTimeline {
public:
    // A grabbed key was pressed; serverTimeMs is the key event's time (the X server's monotonic
    // clock in milliseconds).
    static void begin(quint32 serverTimeMs);
    // Logs "shortcut: <step> <ms>" while a press is followed.
    static void mark(const char* step);
    // The last step of a press.
    static void end(const char* step);
};
