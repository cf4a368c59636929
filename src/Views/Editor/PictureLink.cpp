/*
 * Builds, matches and strips picture links with one pattern that is compiled on first use.
 */
#include "Views/Editor/PictureLink.h"

namespace PictureLink {

const QRegularExpression& pattern() {
    static const QRegularExpression expression(
        QStringLiteral("!\\[([^\\]\\n\\r\\x{2028}\\x{2029}]*)\\]\\(([^)\\n\\r\\x{2028}\\x{2029}]+)\\)"));
    return expression;
}

QString forLocation(const QString& location) {
    return QStringLiteral("![image](") + location + QLatin1Char(')');
}

QString removeAll(const QString& text) {
    // Text without "![" can hold no link, so it is returned unchanged.
    if (!text.contains(QLatin1String("![")))
        return text;
    QString result = text;
    return result.remove(pattern());
}

} // namespace PictureLink
