#include "Services/Overlay/OverlayFrame.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace OverlayFrame {

QString toString(const QRect& frame) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

QRect fromString(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && count < 4;) {
        const double value = it.next().captured().toDouble();
        values[count++] = std::isfinite(value) ? std::clamp(value, -1e7, 1e7) : 0.0;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return {};
    return QRect(qRound(values[0]), qRound(values[1]), qRound(values[2]), qRound(values[3]));
}

QRect defaultFrame(const QRect& available) {
    const double width = std::max(std::min(available.width() * 0.38, 540.0), 420.0);
    const double height = std::max(std::min(available.height() * 0.88, available.height() - 56.0), 580.0);
    const int w = qRound(width);
    const int h = qRound(height);
    return QRect(available.x() + available.width() - w - rightMargin, available.y() + topMargin, w, h);
}

Placement place(const std::optional<QString>& saved, const QRect& available,
                const QList<QRect>& allAvailable) {
    if (saved) {
        const QRect frame = fromString(*saved);
        if (frame.height() >= minimumSavedHeight) {
            const bool onSomeScreen = std::any_of(allAvailable.cbegin(), allAvailable.cend(),
                                                  [&](const QRect& area) { return area.intersects(frame); });
            if (onSomeScreen)
                return {frame, false};
            return {QRect(available.x() + available.width() - frame.width() - rightMargin,
                          available.y() + topMargin, frame.width(), frame.height()),
                    false};
        }
        return {defaultFrame(available), true};
    }
    return {defaultFrame(available), false};
}

} // namespace OverlayFrame
