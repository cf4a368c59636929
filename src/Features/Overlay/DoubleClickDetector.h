#pragma once

#include "Platform/Timestamp.h"

#include <QPointF>

#include <optional>

// Tells a double click on the toolbar row from two single ones: the second click must come at
// most 0.32 s after the first and at most 10 pt away from it along each axis, both bounds
// inclusive. A completed double click starts a new pair.
class DoubleClickDetector {
public:
    static constexpr double maximumInterval = 0.32;
    static constexpr double maximumMove = 10.0;

    // Records a click; true when it completes a double click.
    bool click(Timestamp now, QPointF location);

private:
    std::optional<Timestamp> m_lastTime;
    QPointF m_lastLocation;
};
