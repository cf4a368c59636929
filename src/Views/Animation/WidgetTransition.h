#pragma once

#include "Views/Animation/TransitionEffect.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <vector>

class QVariantAnimation;
class QWidget;

// Short comings and goings of widgets that never hold up what they show: the caller switches pages
// or toasts at once, and this only eases how the switch is painted. A widget that enters is shown
// for real from the start (focus and keys reach it) while its painting moves from a far look to
// rest; a widget that leaves is replaced by a snapshot that fades to the far look over it, so the
// caller may hide or delete the widget right after. A new transition of a widget takes over from
// its running one; widgets not on screen, or inside a widget already drawn through an effect,
// simply switch.
class WidgetTransition : public QObject {
    Q_OBJECT

public:
    using Look = TransitionEffect::Look;

    explicit WidgetTransition(QObject* parent = nullptr);
    ~WidgetTransition() override;

    // Call once the widget is shown in its place.
    void enter(QWidget* widget, const Look& from, int durationMs, QEasingCurve curve);
    // Call while the widget is still shown, before hiding or deleting it.
    void leave(QWidget* widget, const Look& to, int durationMs, QEasingCurve curve);
    // Brings every running transition to its end at once.
    void finish();
    bool isRunning() const;

private:
    struct Running {
        QPointer<QWidget> widget; // the widget entering, or the widget whose snapshot leaves
        QPointer<QWidget> snapshot;
        QPointer<TransitionEffect> effect;
        QPointer<QVariantAnimation> animation;
    };
    static bool canAnimate(const QWidget* widget, int durationMs);
    void play(Running running, bool entering, int durationMs, QEasingCurve curve);
    void stop(const QWidget* widget);
    void end(QVariantAnimation* animation);

    std::vector<Running> m_running;
};
