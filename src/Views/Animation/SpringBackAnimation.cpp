/*
 * Builds the animation for a row settling back: an OutBack ease that ends at 0 and passes each
 * value to setOffset; the caller provides the start value and starts it.
 */
#include "Views/Animation/SpringBackAnimation.h"

#include <QEasingCurve>
#include <QVariantAnimation>

QVariantAnimation* SpringBackAnimation::create(QObject* parent, std::function<void(double)> setOffset) {
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(durationMs);
    QEasingCurve spring(QEasingCurve::OutBack);
    // Well below OutBack's default of about 1.70, so the row passes its rest place only slightly.
    spring.setOvershoot(0.4);
    animation->setEasingCurve(spring);
    animation->setEndValue(0.0);
    QObject::connect(
        animation, &QVariantAnimation::valueChanged, parent,
        [setOffset = std::move(setOffset)](const QVariant& value) { setOffset(value.toDouble()); });
    return animation;
}
