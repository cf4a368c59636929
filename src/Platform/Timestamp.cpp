/*
 * Converts between Timestamp's seconds since the reference date and Qt date-times by shifting with
 * the Unix offset; only the conversion to QDateTime rounds, to whole milliseconds.
 */
#include "Platform/Timestamp.h"

#include <cmath>

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime) {
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Timestamp Timestamp::fromUnixSeconds(double unixSeconds) {
    return Timestamp(unixSeconds - referenceOffsetFromUnixEpoch);
}

QDateTime Timestamp::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}

QDateTime Timestamp::toLocalDateTime() const {
    return toDateTime().toLocalTime();
}
