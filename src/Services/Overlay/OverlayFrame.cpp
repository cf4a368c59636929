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

QRect fitInside(const QRect& frame, const QRect& area) {
    // On a screen smaller than the panel's minimum (720 × 450 at twice the scale on 1440 × 900) the
    // screen wins: the panel's content gives way rather than running off the edge.
    const int width = std::clamp(frame.width(), std::min(minimumWidth, area.width()), area.width());
    const int height = std::clamp(frame.height(), std::min(minimumSavedHeight, area.height()), area.height());
    // A panel larger than the area (at its minimum) starts at the area's top-left corner.
    const int x = std::max(std::min(frame.x(), area.x() + area.width() - width), area.x());
    const int y = std::max(std::min(frame.y(), area.y() + area.height() - height), area.y());
    return QRect(x, y, width, height);
}

Placement place(const std::optional<QString>& saved, const QRect& available,
                const QList<QRect>& allAvailable) {
    if (saved) {
        const QRect frame = fromString(*saved);
        if (frame.height() >= std::min(minimumSavedHeight, available.height())) {
            // The screen the frame lies on most; touching one is enough to stay on it.
            const QRect* covered = nullptr;
            qint64 coveredArea = -1;
            for (const QRect& area : allAvailable) {
                if (!area.intersects(frame))
                    continue;
                const QRect common = area.intersected(frame);
                const qint64 size = qint64(common.width()) * common.height();
                if (size > coveredArea) {
                    covered = &area;
                    coveredArea = size;
                }
            }
            if (covered)
                return {fitInside(frame, *covered), false};
            return {fitInside(QRect(available.x() + available.width() - frame.width() - rightMargin,
                                    available.y() + topMargin, frame.width(), frame.height()),
                              available),
                    false};
        }
        return {fitInside(defaultFrame(available), available), true};
    }
    // Its minimum height can be more than a small or scaled screen has (580 on 540 at twice the
    // scale on 1920 × 1080): fitted as a saved frame is.
    return {fitInside(defaultFrame(available), available), false};
}

} // namespace OverlayFrame
