#pragma once

#include <functional>

class QObject;
class QVariantAnimation;

// How a swiped row settles back when its swipe does not count: a well-damped spring over 0.25 s
// that barely passes its rest place. The animation drives the row's offset through setOffset; the
// caller sets the start value and starts it.
class SpringBackAnimation {
public:
    static constexpr int durationMs = 250;

    static QVariantAnimation* create(QObject* parent, std::function<void(double)> setOffset);
};
