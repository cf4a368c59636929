#pragma once

#include "Platform/Timestamp.h"

#include <QPointF>

#include <optional>

// The sideways swipe (and optional press-and-hold) that list rows and cards share: to-do rows,
// recent-note rows, explorer rows, clipboard rows and screenshot cards. It only does the
// arithmetic: it is fed the pointer's translation from where the press began and says how far the
// row is pushed, how strongly the revealed labels show and what the gesture amounted to at
// release. The hold timer and the way back to rest are RowSwipe's, the glue every row uses, so
// every rule here is table-testable without a screen.
class SwipeGesture {
public:
    enum class Comparison {
        Strict,    // a swipe must travel more than the threshold
        Inclusive, // travelling exactly the threshold is enough
    };

    // When the row follows the pointer sideways; otherwise it keeps the offset it had.
    enum class Follow {
        Always,           // whatever the vertical movement
        Horizontal,       // |dx| > |dy|
        MostlyHorizontal, // |dx| > 2 |dy|
    };

    enum class Outcome {
        None,
        Left,  // released far enough to the left
        Right, // released far enough to the right
        Tap,   // a click: no drag, or (with press tracking) a press released before the hold time
    };

    // How a released row goes back to rest.
    enum class SlideBack {
        Spring,  // a well-damped spring over 0.25 s that barely passes its rest place
        EaseOut, // an ease-out slide of 0.2 s
    };

    struct Rules {
        double threshold = 48.0;
        // Travel (straight-line distance) before a press becomes a drag; shorter movements are
        // no drag at all and leave the row where it is.
        double minimumDistance = 0.0;
        Comparison comparison = Comparison::Strict;
        Follow follow = Follow::Always;
        // The row also waits until |dx| exceeds this before following.
        double followMinimum = 0.0;
        // A release counts as a swipe only when it also satisfies the follow rule (so a drag that
        // ended mostly vertical is no swipe, whatever its horizontal part).
        bool releaseNeedsFollow = false;
        // Press-and-hold: a negative radius turns it off. While the pointer stays within this
        // radius of where it went down (on both axes) the press is pending; holding it for
        // holdDuration expands the row, moving further away cancels it, and coming back within
        // the radius starts a new press.
        double stillRadius = -1.0;
        double holdDuration = 0.4;
        SlideBack slideBack = SlideBack::Spring;
        // After a swipe that counted, the row is at rest at once instead of sliding back.
        bool restsAtOnceAfterSwipe = false;
    };

    // The rules of each kind of row.
    static Rules todoRow();
    static Rules recentNoteRow();
    static Rules explorerRow();
    static Rules clipboardRow();
    static Rules screenshotCard();

    // What a move asks of the widget.
    struct Step {
        bool startHoldTimer = false; // a still press began: (re)start a holdDuration timer
        bool stopHoldTimer = false;  // the pending press is gone: cancel the hold timer
        bool collapse = false;       // the row was expanded and must close now
    };

    struct Release {
        Outcome outcome = Outcome::None;
        bool collapse = false; // the row was expanded and closes with the release
    };

    SwipeGesture() : SwipeGesture(Rules{}) {}
    explicit SwipeGesture(Rules rules) : m_rules(rules) {}

    const Rules& rules() const { return m_rules; }

    // Pointer down. With no minimum distance and press tracking on, the press begins at once.
    Step press(Timestamp now);
    // Pointer moved; translation is measured from where it went down.
    Step move(QPointF translation, Timestamp now);
    // Pointer up. The offset returns to 0 in every case.
    Release release(QPointF translation, Timestamp now);
    // The gesture was taken away (window lost, row removed): back to rest, no outcome.
    void cancel();
    // The hold timer fired. Returns true when the row expands now.
    bool holdElapsed();

    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    bool isExpanded() const { return m_expanded; }
    bool hasPendingPress() const { return m_pressStart.has_value(); }
    double offset() const { return m_offset; }

    // Opacity of the label revealed on the left (row pushed to the left) and on the right.
    double leftLabelOpacity() const { return labelOpacity(-m_offset, m_rules.threshold); }
    double rightLabelOpacity() const { return labelOpacity(m_offset, m_rules.threshold); }
    // How strongly a label shows while the row is pushed `towards` its side: in proportion, full
    // from the threshold on, none while the row is at rest or pushed the other way.
    static double labelOpacity(double towards, double threshold);

    // The pure decisions behind the state machine.
    bool reachesMinimumDistance(QPointF translation) const;
    bool follows(QPointF translation) const;
    // The swipe that a release at this translation makes, ignoring any press (None, Left, Right).
    Outcome swipeOutcome(QPointF translation) const;
    bool isStill(QPointF translation) const;
    // A drag whose vertical part dominates: lists use it to reorder or scroll instead of swiping.
    static bool isMostlyVertical(QPointF translation);

private:
    Step beginPress(Timestamp now);

    Rules m_rules;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_expanded = false;
    std::optional<Timestamp> m_pressStart;
    double m_offset = 0.0;
};
