#pragma once

// The desktop session's message bus, which Qt's accessibility bridge, the tray icon and the desktop
// notices all use. Connecting to it takes a few round trips, and where no bus runs the bus library
// first tries to start one (20-35 ms on a quiet machine): the accessibility bridge did that on the
// interface thread at the first turn of the event loop, just before the first panel was made.
namespace SessionBus {

// Connects to the session bus on a worker and returns at once. Whoever asks for the bus after that
// gets the connection made (or the failure found) there, waiting only for what is left of it.
// Once the application object exists.
void connectAhead();

} // namespace SessionBus
