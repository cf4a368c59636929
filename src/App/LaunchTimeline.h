#pragma once

#include <QtGlobal>

// The steps of a launch with the milliseconds since the process was started, logged at debug level
// in the "com.brimwell.app.Launch" category, for bench/startup.sh and for anyone asking why a start
// was slow:  QT_LOGGING_RULES="com.brimwell.app.Launch.debug=true" brimwell
//
// The count begins when the kernel started the process, not when main() began: loading the
// libraries and running their initialisers comes first and is part of what the user waits for.
class LaunchTimeline {
public:
    // Called first thing in main(): takes the process's age, then counts on from there.
    static void start();
    // Logs "launch: <step> <ms>" when the category is enabled; costs nothing otherwise.
    static void mark(const char* step);
    // Milliseconds since the process started; 0 when start() was never called (in tests).
    static qint64 elapsedMs();
    // How old a process that began at startTicks (clock ticks after boot, as /proc/<pid>/stat
    // gives it) is at nowNs (CLOCK_BOOTTIME), in nanoseconds; 0 when the figures make no sense.
    static qint64 processAgeNs(quint64 startTicks, long ticksPerSecond, qint64 nowNs);
};
