/*
 * Formats the gap between two timestamps as a short phrase, either past ("… ago") or future ("in
 * …"). abbreviated turns the signed difference into whole seconds, and amount picks the largest
 * unit reached, counting a month as 30 days and a year as 365.
 */
#include "Features/Overlay/Screenshots/RelativeTime.h"

#include <cmath>

namespace RelativeTime {

namespace {

QString amount(qint64 seconds) {
    constexpr qint64 minute = 60;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    constexpr qint64 week = 7 * day;
    constexpr qint64 month = 30 * day;
    constexpr qint64 year = 365 * day;
    if (seconds < minute)
        return QStringLiteral("%1 sec.").arg(seconds);
    if (seconds < hour)
        return QStringLiteral("%1 min.").arg(seconds / minute);
    if (seconds < day)
        return QStringLiteral("%1 hr.").arg(seconds / hour);
    if (seconds < week) {
        const qint64 days = seconds / day;
        // Integer division floors each count: 200000 seconds is 2 days, and 13 days (1123200
        // seconds) reads "1 wk.".
        return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
    }
    if (seconds < month)
        return QStringLiteral("%1 wk.").arg(seconds / week);
    if (seconds < year)
        return QStringLiteral("%1 mo.").arg(seconds / month);
    return QStringLiteral("%1 yr.").arg(seconds / year);
}

} // namespace

QString abbreviated(Timestamp moment, Timestamp now) {
    const double difference = now.secondsSince(moment);
    const qint64 seconds = qint64(std::floor(std::abs(difference)));
    // A future gap under one second floors to 0 and still reads "0 sec. ago" rather than "in 0
    // sec.".
    if (difference >= 0.0 || seconds == 0)
        return amount(seconds) + QStringLiteral(" ago");
    return QStringLiteral("in ") + amount(seconds);
}

} // namespace RelativeTime
