/*
 * Keeps a lift level from 0 to 1 for each card id in a hash. Each level is driven by its own
 * QVariantAnimation, made on first use, and every change is announced through levelChanged.
 * setLifted chooses between jumping and easing, setLiftedOnly applies a whole selection at once,
 * and setLevel is the one place a level changes; it also drops an entry once that entry is back at
 * 0 and not heading up.
 */
#include "Views/Animation/LiftAnimator.h"

#include <QVariantAnimation>

LiftAnimator::LiftAnimator(int durationMs, QObject* parent) : QObject(parent), m_durationMs(durationMs) {}

void LiftAnimator::setLifted(const QUuid& id, bool lifted, bool animate) {
    if (id.isNull())
        return;
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        // With no entry the card is already at rest, so lowering it needs nothing.
        if (!lifted)
            return;
        it = m_entries.insert(id, Entry{});
    }
    Entry& entry = *it;
    const double target = lifted ? 1.0 : 0.0;
    // Already heading that way: with animate, a running ease is kept rather than restarted;
    // without it, a card part-way there still jumps to its target.
    if (entry.lifted == lifted && (entry.level == target || animate))
        return;
    entry.lifted = lifted;
    if (entry.animation)
        entry.animation->stop();
    // Jumps when animation is not wanted, when the duration is 0 or less, or when the card is
    // already at its target.
    if (!animate || m_durationMs <= 0 || entry.level == target) {
        setLevel(id, target);
        return;
    }
    if (!entry.animation) {
        entry.animation = new QVariantAnimation(this);
        entry.animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(entry.animation, &QVariantAnimation::valueChanged, this,
                [this, id](const QVariant& value) { setLevel(id, value.toDouble()); });
    }
    entry.animation->setDuration(m_durationMs);
    // Starts from the current level, so a reversal continues from where the card is; a card at 0.6
    // turning back eases from 0.6 to 0.
    entry.animation->setStartValue(entry.level);
    entry.animation->setEndValue(target);
    entry.animation->start();
}

void LiftAnimator::setLiftedOnly(const QList<QUuid>& ids, bool animate) {
    // keys() is a copy, which matters because setLifted can erase entries through setLevel during
    // the loop.
    for (const QUuid& id : m_entries.keys()) {
        if (!ids.contains(id))
            setLifted(id, false, animate);
    }
    for (const QUuid& id : ids)
        setLifted(id, true, animate);
}

double LiftAnimator::level(const QUuid& id) const {
    const auto it = m_entries.constFind(id);
    return it == m_entries.cend() ? 0.0 : it->level;
}

bool LiftAnimator::isLifted(const QUuid& id) const {
    const auto it = m_entries.constFind(id);
    return it != m_entries.cend() && it->lifted;
}

bool LiftAnimator::isAnimating() const {
    for (const Entry& entry : m_entries) {
        if (entry.animation && entry.animation->state() == QAbstractAnimation::Running)
            return true;
    }
    return false;
}

void LiftAnimator::setLevel(const QUuid& id, double level) {
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    const bool changed = it->level != level;
    it->level = level;
    // A card back at rest is forgotten (after its last frame has been announced).
    if (level == 0.0 && !it->lifted) {
        if (it->animation)
            it->animation->deleteLater();
        m_entries.erase(it);
    }
    // Emitted after the erase, so a listener that calls level(id) already gets 0.
    if (changed)
        Q_EMIT levelChanged(id, level);
}
