#pragma once

#include "Platform/LocalKeyMonitor.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class OverlayController;
class QKeyEvent;

// The overlay's keys on the application's one key path: offers every key typed into the overlay's
// window to the key router, after a held global shortcut and before the application's commands,
// so no two shortcuts of the overlay ever compete. Keys the router leaves alone go on to the
// commands and then to the focused widget.
class OverlayKeyFilter : public QObject {
    Q_OBJECT
public:
    OverlayKeyFilter(QWidget* root, OverlayController& controller, LocalKeyMonitor& keys);

private:
    bool isForOverlay(QObject* watched) const;
    bool handleKey(QKeyEvent* event, bool perform);

    QPointer<QWidget> m_root;
    OverlayController& m_controller;
    LocalKeyMonitor::Registration m_registration;
};
