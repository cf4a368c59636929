#include "App/LaunchTimeline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <ctime>
#include <optional>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLaunch, "com.brimwell.app.Launch")

namespace {
// A process older than this at main() is not being timed from its launch (a debugger held it, or
// the figures are from another clock): count from main() instead.
constexpr qint64 longestPlausibleLoadNs = 5'000'000'000;

struct Timeline {
    QElapsedTimer sinceMain;
    qint64 ageAtMainNs = 0;
};

Timeline& timeline() {
    static Timeline instance;
    return instance;
}

// The process's start time in clock ticks after boot: field 22 of /proc/self/stat, counted after
// the command name, which sits in parentheses and may itself hold spaces or parentheses.
std::optional<quint64> processStartTicks() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // After ") " come field 3 (state) onwards; the start time is field 22.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    constexpr int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(startTimeIndex).toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

qint64 bootTimeNowNs() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
} // namespace

qint64 LaunchTimeline::processAgeNs(quint64 startTicks, long ticksPerSecond, qint64 nowNs) {
    if (ticksPerSecond <= 0 || nowNs < 0)
        return 0;
    const qint64 startNs = qint64(startTicks / quint64(ticksPerSecond)) * 1'000'000'000 +
                           qint64(startTicks % quint64(ticksPerSecond)) * 1'000'000'000 / ticksPerSecond;
    const qint64 age = nowNs - startNs;
    return age >= 0 && age <= longestPlausibleLoadNs ? age : 0;
}

void LaunchTimeline::start() {
    Timeline& state = timeline();
    const qint64 nowNs = bootTimeNowNs();
    state.sinceMain.start();
    if (const std::optional<quint64> ticks = processStartTicks())
        state.ageAtMainNs = processAgeNs(*ticks, sysconf(_SC_CLK_TCK), nowNs);
    mark("main began");
}

void LaunchTimeline::mark(const char* step) {
    const Timeline& state = timeline();
    if (!lcLaunch().isDebugEnabled() || !state.sinceMain.isValid())
        return;
    const qint64 sinceLaunchNs = state.ageAtMainNs + state.sinceMain.nsecsElapsed();
    qCDebug(lcLaunch).noquote() << "launch:" << step << QString::number(sinceLaunchNs / 1e6, 'f', 1);
}

qint64 LaunchTimeline::elapsedMs() {
    const Timeline& state = timeline();
    if (!state.sinceMain.isValid())
        return 0;
    return (state.ageAtMainNs + state.sinceMain.nsecsElapsed()) / 1'000'000;
}
