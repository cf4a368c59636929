#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// An accent ring drawn around a control while it has the keyboard, for controls whose own look
// shows no focus (a tab drawn by its bar, a line edit's clear button, a field styled flat on the
// glass). It lies over the control's parent, around the control, takes no clicks and follows the
// control wherever its parent places it.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // radius: the control's corner radius, more than half its height for a round one. outset: how
    // far the ring stands out of the control (a negative one draws it inside, for a control at
    // its parent's edge).
    FocusRing(QWidget* target, const QColor& color, qreal radius, int outset = 2);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    QColor m_color;
    qreal m_radius;
    int m_outset;
};
