/*
 * Writes a settings map as INI text. Keys are split into groups at their first "/", and the groups
 * come out sorted, with the keyless keys under "[General]". Each value is turned into QSettings'
 * text form by textOf, then escaped and quoted by appendString. Keys and group names are escaped
 * by appendKey. Nothing is kept between calls, and encode is the only entry point.
 */
#include "Platform/SettingsFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>

namespace SettingsFile {

namespace {

// Maps only the low four bits to an upper-case hex digit, so callers shift the value down first.
char hexUpper(uint value) {
    return "0123456789ABCDEF"[value & 0xF];
}

bool isHexDigit(uint ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A key or group name: letters, digits, "_", "-" and "." as they are, "/" as "\", anything else
// as %XX or %UXXXX.
void appendKey(const QString& key, QByteArray& out) {
    // Examples: "a b" gives "a%20b", "x/y" gives "x\y", and U+263A gives "%U263A".
    for (const QChar c : key) {
        const uint ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                   ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexUpper(ch >> 4);
            out += hexUpper(ch);
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexUpper(ch >> shift);
        }
    }
}

// A value's text: C escapes for control characters, quotes around a text holding ";", "," or "="
// or starting or ending with a space. Text goes as UTF-8; the bytes of "@ByteArray(" and
// "@Variant(" values go as they are, escaped beyond ASCII.
void appendString(const QString& text, QByteArray& out) {
    // Only textOf's own byte forms start with these, because textOf doubles a leading "@" on any
    // string value. A text such as "@ByteArray(x" therefore arrives as "@@ByteArray(x" and stays
    // UTF-8.
    const bool asUtf8 =
        !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar c : text) {
        const uint ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // After a \x or \0 escape, each hex digit that follows is escaped too, so a reader does
        // not take it as part of that escape: a null then "1" gives "\0\x31".
        if (escapeNextIfDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // Control characters go as \x plus lower-case hex, as do all bytes from 0x7F up in the
            // byte form; 0x1B, for example, gives "\x1b".
            if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (asUtf8) {
                out += toUtf8(QStringView(&c, 1));
            } else {
                out += char(ch);
            }
        }
    }
    // Tests the first and last bytes written for this value, so a leading or trailing space brings
    // quotes; an empty value writes nothing and stays unquoted.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Plain types go as their toString() text, so true gives "true" and 2.5 gives "2.5". Rectangles,
// sizes and points get "@Rect(...)"-style forms, and any other type goes as QDataStream bytes
// inside "@Variant(...)".
QString textOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + u')';
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        // A null character brings the "@String(...)" wrapper, and a leading "@" is doubled
        // ("@home" becomes "@@home"), so neither is read back as a typed form.
        if (text.contains(QChar::Null))
            text = QLatin1String("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // A fixed stream version keeps these bytes the same whatever the running Qt would
            // choose by default.
            stream.setVersion(QDataStream::Qt_4_0);
            stream << value;
        }
        return QLatin1String("@Variant(") + QLatin1String(bytes.constData(), bytes.size()) + u')';
    }
    }
}

void appendValue(const QVariant& value, QByteArray& out) {
    const int type = value.metaType().id();
    // A list of one is written as its one value, as QSettings does.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        // A QStringList always goes item by item, so one item gives just its text, and items are
        // joined by ", ". A one-item QVariantList skips this branch and goes through textOf whole.
        // An empty list gives "@Invalid()".
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            out += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendString(textOf(items.at(i)), out);
        }
        return;
    }
    appendString(textOf(value), out);
}

} // namespace

// Example: {"a": 1, "x/y/z": "v"} gives "[General]\na=1\n\n[x]\ny\z=v\n".
QByteArray encode(const QVariantMap& values) {
    // Grouped by the part before the first "/"; keys without one are the "General" group.
    QMap<QString, QList<std::pair<QString, QVariant>>> groups;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        groups[group].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    bool first = true;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        QByteArray name;
        appendKey(group.key(), name);
        // The keyless group is "[General]", so a real group named "general" in any case is written
        // "%General" to keep the two apart.
        if (name.isEmpty())
            name = "General";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "%General";
        // Yields a blank line between groups, since each key line already ends in one.
        if (!first)
            out += '\n';
        first = false;
        out += '[' + name + "]\n";
        for (const auto& [key, value] : group.value()) {
            appendKey(key, out);
            out += '=';
            appendValue(value, out);
            out += '\n';
        }
    }
    return out;
}

} // namespace SettingsFile
