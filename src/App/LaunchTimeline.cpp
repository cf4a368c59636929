#include "App/LaunchTimeline.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLaunch, "com.brimwell.app.Launch")

namespace {
QElapsedTimer& sinceMain() {
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void LaunchTimeline::start() {
    sinceMain().start();
}

void LaunchTimeline::mark(const char* step) {
    if (!lcLaunch().isDebugEnabled() || !sinceMain().isValid())
        return;
    qCDebug(lcLaunch).noquote() << "launch:" << step
                                << QString::number(sinceMain().nsecsElapsed() / 1e6, 'f', 1);
}

qint64 LaunchTimeline::elapsedMs() {
    return sinceMain().isValid() ? sinceMain().elapsed() : 0;
}
