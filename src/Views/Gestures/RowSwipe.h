#pragma once

#include "Views/Gestures/SwipeGesture.h"

#include <QObject>
#include <QPointF>

#include <memory>

class Clock;
class QVariantAnimation;
class Timer;

// The glue between a row's pointer and SwipeGesture that every swipeable row shares: recent-note
// and explorer rows, to-do rows, clipboard rows and screenshot cards. The owner hands it the left
// button's press, moves and release (positions in any one coordinate system; the gesture sees the
// translation from the press), repaints on offsetChanged and acts on released. Rules with
// press-and-hold get their hold timer here, on the Clock, so tests play a hold with a ManualClock.
// After every release the row goes back to rest as its rules say (a spring, or an ease-out slide;
// at once after a counted swipe where the rules ask for it), and settled follows once it is there.
class RowSwipe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY expandedChanged)

public:
    RowSwipe(SwipeGesture::Rules rules, Clock& clock, QObject* parent = nullptr);
    ~RowSwipe() override;

    // The gesture itself: what the pointer does now, whatever the row still shows of the last one.
    const SwipeGesture& gesture() const { return m_gesture; }
    double threshold() const { return m_gesture.rules().threshold; }

    // A new press: a row still going back to rest stops there and starts from rest.
    void press(QPointF position = {});
    // False when no press is under way (the move is then not the swipe's).
    bool move(QPointF position);
    // Ends the press: announces released (where the owner acts, and may destroy the row), then
    // sends the row back to rest. Returns what was announced; None when no press was under way.
    SwipeGesture::Outcome release(QPointF position);
    // The gesture was taken away (a drag of another kind began, the pointer was lost): back to
    // rest at once, with no outcome.
    void cancel();

    bool isPressed() const { return m_gesture.isPressed(); }
    bool isExpanded() const { return m_gesture.isExpanded(); }
    bool isHoldPending() const { return m_gesture.hasPendingPress(); }
    // On its way back to rest after a release.
    bool isSettling() const;
    QPointF pressPosition() const { return m_pressPosition; }

    // Where the row is drawn: with the pointer while pressed, then on its way back to rest.
    double offset() const { return m_offset; }
    // How strongly the labels beside the drawn row show: the one uncovered as it goes left, and
    // the one as it goes right (0..1).
    double leftLabelOpacity() const { return SwipeGesture::labelOpacity(-m_offset, threshold()); }
    double rightLabelOpacity() const { return SwipeGesture::labelOpacity(m_offset, threshold()); }

Q_SIGNALS:
    void offsetChanged(double offset);
    void expandedChanged(bool expanded);
    // Once per press, at its release, before the row goes back to rest.
    void released(SwipeGesture::Outcome outcome);
    // The row is back at rest after a release.
    void settled();

private:
    void setOffset(double offset);
    void announceExpanded(bool wasExpanded);
    void applyStep(const SwipeGesture::Step& step);
    void holdElapsed();
    void slideBack(SwipeGesture::Outcome outcome);

    SwipeGesture m_gesture;
    Clock& m_clock;
    std::unique_ptr<Timer> m_holdTimer; // only for rules with press-and-hold
    QPointF m_pressPosition;
    double m_offset = 0.0;
    QVariantAnimation* m_slideBack = nullptr;
};
