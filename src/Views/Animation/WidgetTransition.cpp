/*
 * Plays enter and leave transitions through TransitionEffect, with one QVariantAnimation per
 * transition recorded in m_running. enter puts the effect on the widget itself and eases progress
 * from 0 to 1. leave paints the widget into a transparent pixmap on a QLabel above it and eases
 * that copy from 1 to 0, so the widget itself can be hidden or deleted meanwhile. end is the one
 * clean-up path, reached when an animation finishes, when stop ends a widget's earlier transition,
 * and from finish.
 */
#include "Views/Animation/WidgetTransition.h"

#include <QLabel>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

WidgetTransition::WidgetTransition(QObject* parent) : QObject(parent) {}

// Snapshots and effects belong to the widgets, which may already be going.
WidgetTransition::~WidgetTransition() = default;

bool WidgetTransition::canAnimate(const QWidget* widget, int durationMs) {
    // Hidden widgets, missing widgets and durations of 0 or less are not animated; the caller then
    // simply shows or hides the widget without a transition.
    if (!widget || durationMs <= 0 || !widget->isVisible())
        return false;
    // Effects do not nest well; an ancestor drawn through one (the panel fading) wins.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->graphicsEffect())
            return false;
    }
    return true;
}

void WidgetTransition::enter(QWidget* widget, const Look& from, int durationMs, QEasingCurve curve) {
    stop(widget);
    // A widget that already carries an effect is left alone, since setting this one would replace
    // it.
    if (!canAnimate(widget, durationMs) || widget->graphicsEffect())
        return;
    Running running;
    running.widget = widget;
    running.effect = new TransitionEffect(from, widget);
    widget->setGraphicsEffect(running.effect);
    play(running, true, durationMs, curve);
}

void WidgetTransition::leave(QWidget* widget, const Look& to, int durationMs, QEasingCurve curve) {
    stop(widget);
    // The snapshot needs a parent to live in and a non-empty size to paint.
    if (!canAnimate(widget, durationMs) || !widget->parentWidget() || widget->size().isEmpty())
        return;
    auto* snapshot = new QLabel(widget->parentWidget());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->setFocusPolicy(Qt::NoFocus);
    // Only what the widget and its children paint: the background behind it shows through.
    const qreal ratio = widget->devicePixelRatioF();
    // Sized in device pixels, so a 200×100 widget at ratio 2 gets a 400×200 pixmap and the copy
    // stays sharp.
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    snapshot->setPixmap(picture);
    // Same parent and same geometry, so the copy lies exactly over the widget.
    snapshot->setGeometry(widget->geometry());
    Running running;
    running.widget = widget;
    running.snapshot = snapshot;
    running.effect = new TransitionEffect(to, snapshot);
    // Progress 1 draws the copy exactly as the widget looked, so the first frame does not jump.
    running.effect->setProgress(1.0);
    snapshot->setGraphicsEffect(running.effect);
    snapshot->show();
    // Raised above its siblings, which includes the widget it copies.
    snapshot->raise();
    play(running, false, durationMs, curve);
}

void WidgetTransition::play(Running running, bool entering, int durationMs, QEasingCurve curve) {
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    animation->setStartValue(entering ? 0.0 : 1.0);
    animation->setEndValue(entering ? 1.0 : 0.0);
    // Guarded pointers, so frames that arrive after the effect or the painted widget has been
    // deleted are skipped.
    QPointer<TransitionEffect> effect = running.effect;
    QPointer<QWidget> painted = running.snapshot ? running.snapshot : running.widget;
    connect(animation, &QVariantAnimation::valueChanged, this, [effect, painted](const QVariant& value) {
        if (!effect)
            return;
        effect->setProgress(value.toDouble());
        // The part of the parent the widget just left needs painting too.
        if (painted && painted->parentWidget())
            painted->parentWidget()->update(painted->geometry());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] { end(animation); });
    running.animation = animation;
    m_running.push_back(running);
    animation->start();
}

void WidgetTransition::end(QVariantAnimation* animation) {
    // Looks the transition up by its animation; one that has already ended is not found, so a
    // second call does nothing.
    const auto it = std::find_if(m_running.begin(), m_running.end(), [animation](const Running& running) {
        return running.animation == animation;
    });
    if (it == m_running.end())
        return;
    // Copied before the erase, so the record is still usable afterwards.
    const Running running = *it;
    m_running.erase(it);
    if (running.snapshot) {
        running.snapshot->hide();
        running.snapshot->deleteLater();
    } else if (running.widget && running.effect && running.widget->graphicsEffect() == running.effect) {
        // Drawn plainly again, with no off-screen pass.
        running.widget->setGraphicsEffect(nullptr);
    }
    if (running.animation) {
        running.animation->stop();
        running.animation->deleteLater();
    }
}

void WidgetTransition::stop(const QWidget* widget) {
    // Collected first because end erases from m_running.
    std::vector<QVariantAnimation*> ending;
    for (const Running& running : m_running) {
        if (running.widget == widget)
            ending.push_back(running.animation);
    }
    for (QVariantAnimation* animation : ending)
        end(animation);
}

void WidgetTransition::finish() {
    // Takes the front each time, since end removes it.
    while (!m_running.empty())
        end(m_running.front().animation);
}

bool WidgetTransition::isRunning() const {
    return !m_running.empty();
}
