#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class OverlayController;
class QKeyEvent;

// The overlay's one keyboard entry point: an application event filter that offers every key typed
// into the overlay's window to the key router before any widget sees it, so no two shortcuts of
// the overlay ever compete. Keys the router leaves alone go on to the focused widget.
class OverlayKeyFilter : public QObject {
    Q_OBJECT
public:
    OverlayKeyFilter(QWidget* root, OverlayController& controller);
    ~OverlayKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isForOverlay(QObject* watched) const;
    bool handleKey(QKeyEvent* event, bool perform);

    QPointer<QWidget> m_root;
    OverlayController& m_controller;
};
