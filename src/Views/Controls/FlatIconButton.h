#pragma once

#include "Views/Style/OverlayPalette.h"

#include <QColor>
#include <QToolButton>

// A flat symbol button on the overlay's glass (sort toggle, copy, the pages' close buttons). The
// desktop style would draw its hover as an opaque box that hides the symbol; this one draws no
// frame at all, only the toolbar's rounded tint behind the symbol while the pointer is over it
// (a little deeper while pressed). It shows its icon, or its text when it has no icon.
class FlatIconButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatIconButton(QWidget* parent = nullptr);

    // The colour of the tint; its strength comes from the button's state.
    void setTintColor(const QColor& color);
    QColor tintColor() const { return m_tint; }
    // How strongly the tint shows now: 0 at rest.
    qreal tintOpacity() const;

    // The rounded tint behind a control's symbol, shared with the toolbar's controls.
    static void paintTint(QPainter& painter, const QRectF& rect, const QColor& color, qreal opacity,
                          qreal cornerRadius);

    static constexpr qreal hoverTintOpacity = 0.16;
    static constexpr qreal pressedTintOpacity = 0.26;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_tint = OverlayPalette::flatButtonTint();
};
