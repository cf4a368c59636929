#pragma once

#include "Views/Gestures/SwipeGesture.h"

#include <QObject>
#include <QPointF>

class Clock;
class QVariantAnimation;

// The glue between a list row's mouse events and SwipeGesture that the note lists share: the
// owner hands it the left button's press, moves and release (in global coordinates), repaints on
// offsetChanged and acts on the outcome release() returns. After a release the row springs back
// to rest.
class RowSwipe : public QObject {
    Q_OBJECT
public:
    RowSwipe(SwipeGesture::Rules rules, Clock& clock, QObject* parent = nullptr);

    // A new press: any spring-back stops and the row starts from rest.
    void press(QPointF globalPosition);
    // False when no press is under way (the move is then not the swipe's).
    bool move(QPointF globalPosition);
    // Ends the press; the row springs back from where it was.
    SwipeGesture::Outcome release(QPointF globalPosition);

    bool isPressed() const { return m_gesture.isPressed(); }
    double offset() const { return m_offset; }
    double threshold() const { return m_gesture.rules().threshold; }
    // How strongly the labels behind the row show: "Pin" (row pushed left), "Delete" (right).
    double pinLabelOpacity() const;
    double deleteLabelOpacity() const;

Q_SIGNALS:
    void offsetChanged(double offset);
    // The row is back at rest after a release.
    void settled();

private:
    void setOffset(double offset);
    void springBack();

    SwipeGesture m_gesture;
    Clock& m_clock;
    QPointF m_pressPosition;
    double m_offset = 0.0;
    QVariantAnimation* m_springBack = nullptr;
};
