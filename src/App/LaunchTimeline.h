#pragma once

#include <QtGlobal>

// The steps of a launch with the milliseconds since main() began, logged at debug level in the
// "com.brimwell.app.Launch" category, for bench/startup.sh and for anyone asking why a start was
// slow:  QT_LOGGING_RULES="com.brimwell.app.Launch.debug=true" brimwell
class LaunchTimeline {
public:
    // The moment the steps are counted from; main() calls it first thing.
    static void start();
    // Logs "launch: <step> <ms>" when the category is enabled; costs nothing otherwise.
    static void mark(const char* step);
    // Milliseconds since start(); 0 when start() was never called (in tests).
    static qint64 elapsedMs();
};
