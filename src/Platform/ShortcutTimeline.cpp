/*
 * Times one shortcut press at a time in a single shared record. begin starts it from the key
 * event's server time, and mark logs each step. end logs the last step and closes the record, so
 * later marks stay silent until the next begin.
 */
#include "Platform/ShortcutTimeline.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <ctime>

Q_LOGGING_CATEGORY(lcShortcut, "com.brimwell.app.Shortcut")

namespace {

struct Press {
    QElapsedTimer sinceRead;
    double lagAtReadMs = 0; // from the server's key press to the read
};

Press& press() {
    static Press instance;
    return instance;
}

quint32 monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1'000'000);
}

void log(const char* step) {
    const Press& state = press();
    const double ms = state.lagAtReadMs + double(state.sinceRead.nsecsElapsed()) / 1e6;
    qCDebug(lcShortcut).noquote() << "shortcut:" << step << QString::number(ms, 'f', 1);
}

} // namespace

void ShortcutTimeline::begin(quint32 serverTimeMs) {
    if (!lcShortcut().isDebugEnabled())
        return;
    Press& state = press();
    state.sinceRead.start();
    // Unsigned: the server's clock wraps with ours.
    const quint32 lag = monotonicMs() - serverTimeMs;
    state.lagAtReadMs = lag < 60'000 ? double(lag) : 0.0;
    log("key read");
}

void ShortcutTimeline::mark(const char* step) {
    if (!lcShortcut().isDebugEnabled() || !press().sinceRead.isValid())
        return;
    log(step);
}

void ShortcutTimeline::end(const char* step) {
    if (!lcShortcut().isDebugEnabled() || !press().sinceRead.isValid())
        return;
    log(step);
    press().sinceRead.invalidate();
}
