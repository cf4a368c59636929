#pragma once

#include "Views/Gestures/SwipeGesture.h"

#include <QObject>
#include <QPointF>

#include <memory>

class Clock;
class Timer;

// Press, hold and swipe on a row or card, without widgets: a click shorter than the hold time is a
// tap; holding still for the hold time expands until release (which then does nothing else);
// dragging sideways past the threshold swipes left or right, whatever the vertical movement.
// Moving away from the press point cancels the pending hold and coming back starts a new press.
// The owner feeds pointer positions as translations from where the button went down; the clock
// gives the times and runs the hold timer, so tests play a gesture with a ManualClock.
class PressHoldSwipe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)

public:
    // The rules of clipboard rows: threshold 48 (exactly 48 is no swipe), still within 5 on both
    // axes, follows sideways once |dx| > 3 and |dx| > |dy|, hold 0.4 s.
    explicit PressHoldSwipe(Clock& clock, QObject* parent = nullptr);
    PressHoldSwipe(Clock& clock, SwipeGesture::Rules rules, QObject* parent = nullptr);
    ~PressHoldSwipe() override;

    const SwipeGesture::Rules& rules() const { return m_gesture.rules(); }

    void press();
    void move(QPointF translation);
    void release(QPointF translation);
    // The gesture was taken away (the widget lost the pointer): back to rest, no outcome.
    void cancel();

    bool isPressed() const { return m_gesture.isPressed(); }
    bool isExpanded() const { return m_gesture.isExpanded(); }
    bool isHoldPending() const { return m_gesture.hasPendingPress(); }
    // How far the card is pushed sideways, and how strongly the labels it uncovers show (0..1).
    double offset() const { return m_gesture.offset(); }
    double leftRevealOpacity() const { return m_gesture.leftLabelOpacity(); }
    double rightRevealOpacity() const { return m_gesture.rightLabelOpacity(); }

Q_SIGNALS:
    void offsetChanged(double offset);
    void expandedChanged(bool expanded);
    void pressedChanged(bool pressed);
    // At most one of these per gesture, at release.
    void tapped();
    void swipedLeft();
    void swipedRight();

private:
    struct Observed {
        double offset;
        bool expanded;
        bool pressed;
    };
    Observed observe() const;
    void announce(const Observed& before);
    void apply(const SwipeGesture::Step& step);
    void onHoldElapsed();

    Clock& m_clock;
    SwipeGesture m_gesture;
    std::unique_ptr<Timer> m_holdTimer;
};
