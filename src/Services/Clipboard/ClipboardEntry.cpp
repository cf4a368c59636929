/*
 * Turns the clipboard history into the bytes of "clipboard.json" and back, and measures entries
 * without encoding them. encode writes each element by hand through appendString, appendUuid and
 * dateBytes, so measure, which storedSize and textSize use, has to count the same escapes and
 * UTF-8 widths that appendString writes. decode goes the other way through QJsonDocument and
 * rejects the whole list at the first bad element. It reads dates with parseDate, which accepts a
 * numeric offset as well as the "Z" that formatDate writes.
 */
#include "Services/Clipboard/ClipboardEntry.h"

#include "Platform/JsonFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace ClipboardFile {

namespace {

// JSON string escaping with "/" escaped too, written straight into the output: encoding 10,000
// entries through QJsonDocument costs several times more.
void appendString(QByteArray& out, const QString& text) {
    // Copies each run of bytes that needs no escape in one append. For a"b, the run "a" is
    // flushed, then \" is written, and plain moves past the quote so the next run starts at b.
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    const char* plain = begin;
    for (const char* p = begin; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* escaped = nullptr;
        char unicode[7];
        switch (c) {
        case '"':
            escaped = "\\\"";
            break;
        case '\\':
            escaped = "\\\\";
            break;
        case '/':
            escaped = "\\/";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\b':
            escaped = "\\b";
            break;
        case '\f':
            escaped = "\\f";
            break;
        default:
            if (c < 0x20) {
                std::snprintf(unicode, sizeof unicode, "\\u%04x", c);
                escaped = unicode;
            }
            break;
        }
        if (!escaped)
            continue;
        out.append(plain, p - plain);
        out += escaped;
        plain = p + 1;
    }
    out.append(plain, end - plain);
    out += '"';
}

} // namespace

namespace {

// "yyyy-MM-ddTHH:mm:ssZ" of a moment, to the whole second below it. Written by hand: the file
// holds one per entry, and QDateTime's formatting costs more than all the rest of an entry.
QByteArray dateBytes(Timestamp timestamp) {
    using namespace std::chrono;
    // Floors to the whole second before splitting into day and time of day, so 90061.7 s becomes
    // 90061 s, which is one whole day and 01:01:01. Flooring rather than truncating keeps a moment
    // before the epoch from being moved later.
    const sys_seconds moment(seconds(qint64(std::floor(timestamp.unixSeconds()))));
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss time(moment - day);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                                     unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                                     int(time.minutes().count()), int(time.seconds().count()));
    return QByteArray(text, length);
}

void appendUuid(QByteArray& out, const QUuid& id) {
    out += id.toByteArray(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString formatDate(Timestamp timestamp) {
    return QString::fromLatin1(dateBytes(timestamp));
}

std::optional<Timestamp> parseDate(const QString& text) {
    // Only whole seconds match: a fractional second, a missing zone or a lower-case t makes the
    // match fail, and nothing is returned.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // QDate and QTime reject values the pattern lets through, such as month 13 or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    if (match.captured(7) != u"Z") {
        const int offset = match.captured(9).toInt() * 3600 + match.captured(10).toInt() * 60;
        // A time written ahead of UTC names a later wall-clock hour, so its offset is taken away.
        // With +02:00 the offset is 7200 s and 7200 is subtracted; with -02:00 it is added.
        seconds += match.captured(8) == u"+" ? -offset : offset;
    }
    return Timestamp::fromUnixSeconds(double(seconds));
}

namespace {

// Everything of an element but its text, with room for a date of more than four digits' year.
constexpr qint64 elementOverhead = 128;

// UTF-8 bytes of text and, with the JSON escapes, its bytes in the file.
std::pair<qint64, qint64> measure(const QString& text) {
    qint64 utf8 = 0;
    qint64 escaped = 0;
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    // Walks the UTF-16 units and counts, for each one, the UTF-8 bytes and the bytes appendString
    // adds, so both counts are known without building the encoding.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {
            ++utf8;
            // Example: for "a/é" the UTF-8 count is 1 + 1 + 2 = 4 and the escaped count is 1 + 2 +
            // 2 = 5.
            if (c == u'"' || c == u'\\' || c == u'/' || c == u'\n' || c == u'\r' || c == u'\t' ||
                c == u'\b' || c == u'\f')
                escaped += 2;
            else
                escaped += c < 0x20 ? 6 : 1;
        } else if (c < 0x800) {
            utf8 += 2;
            escaped += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(data[i + 1].unicode())) {
            utf8 += 4;
            escaped += 4;
            ++i;
        } else {
            utf8 += 3; // a lone surrogate is written as U+FFFD
            escaped += 3;
        }
    }
    return {utf8, escaped};
}

} // namespace

qint64 storedSize(const ClipboardEntry& entry) {
    return measure(entry.text).second + elementOverhead;
}

qint64 textSize(const QString& text) {
    return measure(text).first;
}

QByteArray encode(const QList<ClipboardEntry>& entries) {
    QByteArray out;
    // A first guess at the size: two brackets, plus each text's length and 100 for the rest of its
    // element. The array still grows when escapes or multi-byte characters go past the guess.
    qsizetype estimate = 2;
    for (const ClipboardEntry& entry : entries)
        estimate += entry.text.size() + 100;
    out.reserve(estimate);
    out += '[';
    bool first = true;
    for (const ClipboardEntry& entry : entries) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":\"";
        appendUuid(out, entry.id);
        out += "\",\"text\":";
        appendString(out, entry.text);
        out += entry.pinned ? ",\"pinned\":true" : ",\"pinned\":false";
        out += ",\"copiedAt\":\"";
        out += dateBytes(entry.copiedAt);
        out += "\"}";
    }
    out += ']';
    return out;
}

std::optional<QList<ClipboardEntry>> decode(const QByteArray& bytes, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<QList<ClipboardEntry>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Malformed JSON fails before any element is looked at, and Qt's parse message becomes the
    // error.
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isArray())
        return fail(QStringLiteral("the file does not hold a list"));
    QList<ClipboardEntry> entries;
    const QJsonArray array = document.array();
    entries.reserve(array.size());
    // Stops at the first bad element and names its index, so one bad entry rejects the whole file.
    // Keys other than the four are not looked at.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const QString where = QStringLiteral("entry %1: ").arg(i);
        if (!element.isObject())
            return fail(where + QStringLiteral("not an object"));
        const QJsonObject object = element.toObject();
        const std::optional<QUuid> id = JsonFile::parseUuid(object.value(QLatin1String("id")));
        if (!id)
            return fail(where + QStringLiteral("\"id\" is missing or not a UUID"));
        const QJsonValue text = object.value(QLatin1String("text"));
        if (!text.isString())
            return fail(where + QStringLiteral("\"text\" is missing or not a string"));
        const QJsonValue pinned = object.value(QLatin1String("pinned"));
        if (!pinned.isBool())
            return fail(where + QStringLiteral("\"pinned\" is missing or not true or false"));
        const QJsonValue copiedAt = object.value(QLatin1String("copiedAt"));
        const std::optional<Timestamp> date =
            copiedAt.isString() ? parseDate(copiedAt.toString()) : std::optional<Timestamp>();
        if (!date)
            return fail(where + QStringLiteral("\"copiedAt\" is missing or not an ISO 8601 date"));
        entries.append(ClipboardEntry{*id, text.toString(), pinned.toBool(), *date});
    }
    return entries;
}

} // namespace ClipboardFile
