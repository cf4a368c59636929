#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The ring drawn around a control while it has the keyboard, for controls whose own look shows no
// focus (a check box, a tab drawn by its bar, an outlined button, a line edit's clear button, a
// field styled flat on the glass). It is the palette's focus ring colour, which stands out from the
// glass at 3:1 or more in either appearance, two pixels wide. It takes no clicks and follows the
// control wherever the layouts place it. It lies over the closest container of the control that
// has room for all of it, so that no edge is cut off by a parent as tight as the control.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 2;

    // radius: the control's corner radius, more than half its height for a round one. outset: how
    // far the ring stands out of the control (a negative one draws it inside, for a control at
    // its parent's edge).
    FocusRing(QWidget* target, bool dark, qreal radius, int outset = 2);

    void setDark(bool dark);
    QColor color() const;
    QWidget* target() const { return m_target; }

    // Every ring in the widget's tree takes the appearance.
    static void setDarkWithin(QWidget* root, bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void watchUpTo(QWidget* host);

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched; // the target and its ancestors below the ring's container
    bool m_dark;
    qreal m_radius;
    int m_outset;
};
