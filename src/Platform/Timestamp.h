#pragma once

#include <QDateTime>
#include <QMetaType>

#include <compare>

// A moment in time as seconds since 2001-01-01 00:00:00 UTC, kept as a double at full precision.
// This is the form every Brimwell file stores, so a value read from a file is written back with
// exactly the same digits; QDateTime alone would round it to milliseconds.
class Timestamp {
public:
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double referenceOffsetFromUnixEpoch = 978307200.0;

    constexpr Timestamp() = default;
    constexpr explicit Timestamp(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    static Timestamp fromDateTime(const QDateTime& dateTime);
    static Timestamp fromUnixSeconds(double unixSeconds);

    constexpr double secondsSinceReferenceDate() const { return m_seconds; }
    double unixSeconds() const { return m_seconds + referenceOffsetFromUnixEpoch; }
    QDateTime toDateTime() const; // UTC, rounded to milliseconds
    QDateTime toLocalDateTime() const;

    constexpr Timestamp addSeconds(double seconds) const { return Timestamp(m_seconds + seconds); }
    constexpr double secondsSince(Timestamp other) const { return m_seconds - other.m_seconds; }

    constexpr auto operator<=>(const Timestamp&) const = default;

private:
    double m_seconds = 0.0;
};

Q_DECLARE_METATYPE(Timestamp)
