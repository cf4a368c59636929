#pragma once

#include "Features/Overlay/DoubleClickDetector.h"

#include <QObject>
#include <QPointF>
#include <QString>

class Clock;
class Defaults;

// The toolbar's state, kept apart from its widgets: the lock ("toolbarLocked", which keeps the
// overlay open when the user clicks elsewhere), toggled by the lock control and by a double click
// on the row, and whether hint labels are shown ("showToolbarHints").
class ToolbarModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ isLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool hintsEnabled READ hintsEnabled NOTIFY hintsEnabledChanged)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY lockedChanged)

public:
    ToolbarModel(Defaults& defaults, Clock& clock, QObject* parent = nullptr);

    bool isLocked() const;
    bool hintsEnabled() const;
    // "Pinned" while locked, "Not pinned" otherwise.
    QString accessibilityValue() const;

    void toggleLock();
    // A click on the row itself (not on a control), in the row's coordinates. Returns true when
    // it completed a double click and so toggled the lock.
    bool rowClicked(QPointF location);

Q_SIGNALS:
    void lockedChanged(bool locked);
    void hintsEnabledChanged(bool enabled);

private:
    Defaults& m_defaults;
    Clock& m_clock;
    DoubleClickDetector m_doubleClick;
};
