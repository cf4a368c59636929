#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QScrollBar;

// Glides a scroll bar to a value instead of jumping there, so a list that scrolls to the row the
// user just picked keeps its place visibly. A new request takes over from the running one.
class ScrollAnimator : public QObject {
    Q_OBJECT

public:
    explicit ScrollAnimator(QScrollBar* bar, QObject* parent = nullptr);

    // The value is clamped to the bar's range; a duration of 0 or less jumps at once.
    void scrollTo(int value, int durationMs, QEasingCurve::Type easing = QEasingCurve::OutCubic);
    void stop();
    bool isRunning() const;
    // Where the bar is going: the end of the running glide, else where it is.
    int targetValue() const;

private:
    QPointer<QScrollBar> m_bar;
    QPropertyAnimation* m_animation;
};
