#include "Features/Overlay/DoubleClickDetector.h"

#include <cmath>

namespace {
// Timestamps are seconds since 2001 as doubles, so the difference of two of them carries a
// rounding error far below a microsecond; the bounds must still hold exactly.
constexpr double tolerance = 1e-6;
} // namespace

bool DoubleClickDetector::click(Timestamp now, QPointF location) {
    if (m_lastTime && now.secondsSince(*m_lastTime) <= maximumInterval + tolerance &&
        std::abs(location.x() - m_lastLocation.x()) <= maximumMove + tolerance &&
        std::abs(location.y() - m_lastLocation.y()) <= maximumMove + tolerance) {
        m_lastTime.reset();
        return true;
    }
    m_lastTime = now;
    m_lastLocation = location;
    return false;
}
