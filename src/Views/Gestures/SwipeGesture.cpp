/*
 * Turns a row's pointer press, moves and release into an offset, hold-timer requests and an
 * outcome, under one of the Rules sets built by the factories below. press resets all state and,
 * where no travel is needed, may start a pending press at once. move turns the press into a drag
 * past minimumDistance, keeps or restarts the pending press while the pointer stays still, drops
 * it when the pointer leaves, and sets the offset when the follow rule allows. release classifies
 * the gesture and clears every field through cancel. The caller runs the hold timer and reports
 * its firing through holdElapsed.
 */
#include "Views/Gestures/SwipeGesture.h"

#include <algorithm>
#include <cmath>

SwipeGesture::Rules SwipeGesture::todoRow() {
    Rules rules;
    rules.threshold = 50.0;
    rules.minimumDistance = 30.0;
    rules.follow = Follow::MostlyHorizontal;
    // Example: a release at (60, 40) fails MostlyHorizontal (60 is not above 80), so it counts as
    // no swipe despite passing the threshold of 50.
    rules.releaseNeedsFollow = true;
    rules.slideBack = SlideBack::EaseOut;
    return rules;
}

SwipeGesture::Rules SwipeGesture::recentNoteRow() {
    Rules rules;
    rules.threshold = 48.0;
    rules.minimumDistance = 3.0;
    rules.follow = Follow::Horizontal;
    return rules;
}

SwipeGesture::Rules SwipeGesture::explorerRow() {
    Rules rules;
    rules.threshold = 60.0;
    rules.minimumDistance = 10.0;
    rules.follow = Follow::Always;
    return rules;
}

SwipeGesture::Rules SwipeGesture::clipboardRow() {
    Rules rules;
    rules.threshold = 48.0;
    rules.minimumDistance = 0.0;
    rules.follow = Follow::Horizontal;
    rules.followMinimum = 3.0;
    rules.stillRadius = 5.0;
    rules.holdDuration = 0.4;
    return rules;
}

SwipeGesture::Rules SwipeGesture::screenshotCard() {
    // Same numbers as clipboardRow; only the way back to rest after a counted swipe differs.
    Rules rules = clipboardRow();
    rules.restsAtOnceAfterSwipe = true;
    return rules;
}

SwipeGesture::Step SwipeGesture::press(Timestamp now) {
    // Clearing first means a press arriving while an earlier one is still recorded starts from a
    // clean state.
    cancel();
    m_pressed = true;
    // A minimum of 0 makes the press a drag immediately, so clipboard rows and screenshot cards
    // start their hold timer on press; a to-do row waits for 30 of travel.
    m_dragging = m_rules.minimumDistance <= 0.0;
    if (m_dragging && m_rules.stillRadius >= 0.0)
        return beginPress(now);
    return {};
}

SwipeGesture::Step SwipeGesture::move(QPointF translation, Timestamp now) {
    if (!m_pressed)
        return {};
    if (!m_dragging) {
        // Example: explorerRow needs 10, and (6, 8) has length exactly 10, so it becomes a drag;
        // until then nothing moves.
        if (!reachesMinimumDistance(translation))
            return {};
        m_dragging = true;
    }
    Step step;
    if (m_rules.stillRadius >= 0.0) {
        if (isStill(translation)) {
            // Coming back within the radius starts a new press with a fresh hold timer, but not
            // while one is pending or the row is already expanded.
            if (!m_pressStart && !m_expanded)
                return beginPress(now);
            return {};
        }
        // Leaving the still square ends the pending press and closes an expanded row, so a hold
        // cannot fire after the pointer has wandered off.
        step.stopHoldTimer = true;
        m_pressStart.reset();
        if (m_expanded) {
            m_expanded = false;
            step.collapse = true;
        }
    }
    // When the follow rule fails, the offset keeps its previous value rather than returning to 0.
    if (follows(translation))
        m_offset = translation.x();
    return step;
}

SwipeGesture::Release SwipeGesture::release(QPointF translation, Timestamp now) {
    if (!m_pressed)
        return {};
    Release result;
    if (!m_dragging) {
        // No drag at all: any press that never reached minimumDistance counts as a click.
        result.outcome = Outcome::Tap;
    } else {
        result.outcome = swipeOutcome(translation);
        result.collapse = m_expanded;
        // Example with clipboard rules: a release at (2, 1) after 0.1 s gives None from
        // swipeOutcome, the press is still pending and 0.1 < 0.4, so it becomes Tap; once the hold
        // has expanded the row it stays None with collapse set.
        if (result.outcome == Outcome::None && m_rules.stillRadius >= 0.0 && !m_expanded && m_pressStart &&
            now.secondsSince(*m_pressStart) < m_rules.holdDuration)
            result.outcome = Outcome::Tap;
    }
    // Every release ends in cancel, so the offset reads 0 and no press remains, whatever the
    // outcome.
    cancel();
    return result;
}

void SwipeGesture::cancel() {
    m_pressed = false;
    m_dragging = false;
    m_expanded = false;
    m_pressStart.reset();
    m_offset = 0.0;
}

bool SwipeGesture::holdElapsed() {
    // A timer that fires after the press moved away, ended or already expanded the row changes
    // nothing and returns false.
    if (!m_pressed || !m_pressStart || m_expanded)
        return false;
    m_expanded = true;
    return true;
}

bool SwipeGesture::reachesMinimumDistance(QPointF translation) const {
    return std::hypot(translation.x(), translation.y()) >= m_rules.minimumDistance;
}

bool SwipeGesture::follows(QPointF translation) const {
    const double dx = std::abs(translation.x());
    const double dy = std::abs(translation.y());
    // The negated comparison also rejects dx equal to the minimum: with clipboard's 3, dx 3 does
    // not follow but 3.1 does.
    if (m_rules.followMinimum > 0.0 && !(dx > m_rules.followMinimum))
        return false;
    switch (m_rules.follow) {
    case Follow::Always:
        return true;
    case Follow::Horizontal:
        return dx > dy;
    case Follow::MostlyHorizontal:
        // Example: (50, 20) follows because 50 > 40; (50, 30) does not.
        return dx > 2.0 * dy;
    }
    return false;
}

SwipeGesture::Outcome SwipeGesture::swipeOutcome(QPointF translation) const {
    if (m_rules.releaseNeedsFollow && !follows(translation))
        return Outcome::None;
    const double dx = translation.x();
    // Example with a threshold of 50: Strict needs |dx| of at least just above 50, so 50 gives
    // None and 51 gives Right; Inclusive accepts 50.
    const bool farEnough = m_rules.comparison == Comparison::Strict ? std::abs(dx) > m_rules.threshold
                                                                    : std::abs(dx) >= m_rules.threshold;
    if (!farEnough)
        return Outcome::None;
    return dx > 0.0 ? Outcome::Right : Outcome::Left;
}

bool SwipeGesture::isStill(QPointF translation) const {
    // A square of side twice the radius rather than a circle: (5, 5) is still for a radius of 5.
    return m_rules.stillRadius >= 0.0 && std::abs(translation.x()) <= m_rules.stillRadius &&
           std::abs(translation.y()) <= m_rules.stillRadius;
}

bool SwipeGesture::isMostlyVertical(QPointF translation) {
    return std::abs(translation.y()) > std::abs(translation.x());
}

double SwipeGesture::labelOpacity(double towards, double threshold) {
    if (towards <= 0.0 || threshold <= 0.0)
        return 0.0;
    // Example: towards 24 with threshold 48 gives 0.5; 96 is capped at 1.
    return std::min(towards / threshold, 1.0);
}

SwipeGesture::Step SwipeGesture::beginPress(Timestamp now) {
    // The press time is what release compares against holdDuration to tell a tap from a hold.
    m_pressStart = now;
    Step step;
    step.startHoldTimer = true;
    return step;
}
