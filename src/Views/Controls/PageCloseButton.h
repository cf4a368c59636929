#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

// The round close button at the top right of an overlay page ("xmark.circle.fill"): in the page's
// text colour at 0.7, turning mint and growing to 1.1 under the pointer (eased out over 0.15 s),
// with the pointing hand. It never takes the keyboard; Escape closes pages through the key path.
class PageCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int hoverMs = 150;

    PageCloseButton(const QColor& textColor, const QColor& hoverColor, QWidget* parent = nullptr);

    // Rest colour (taken at 0.7) and hover colour, for a page whose scheme changed.
    void setColors(const QColor& textColor, const QColor& hoverColor);

    QSize sizeHint() const override;
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    QColor m_color;
    QColor m_hoverColor;
    bool m_hovering = false;
    double m_progress = 0.0; // 0 at rest, 1 hovered
    QVariantAnimation* m_animation = nullptr;
};
