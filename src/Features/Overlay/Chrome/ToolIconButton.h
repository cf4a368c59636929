#pragma once

#include "Views/Style/OverlayPalette.h"

#include <QAbstractButton>
#include <QColor>

class Clock;
class ControlHint;
class QVariantAnimation;
class ToolbarHintLabel;

// An icon control of the toolbar: a symbol that grows slightly, takes the accent colour and a
// faint accent fill while the pointer is over it, and shows its hint label after a short rest.
// It never takes the keyboard focus, which stays in the editor.
class ToolIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QString symbol;
        int symbolSize = 16;
        QString hint;
        int hintOffset = 0; // horizontal shift of the hint label
    };

    ToolIconButton(const Style& style, Clock& clock, QWidget* parent = nullptr);
    ~ToolIconButton() override;

    void setSymbol(const QString& symbol);
    void setIconColor(const QColor& color);
    void setAccent(const QColor& accent);
    void setDarkScheme(bool dark);
    // Drawn in the accent colour with a faint fill even at rest (the lock while locked).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void setHintsEnabled(bool enabled);
    bool isHovered() const { return m_hovered; }
    // The hint label while it is shown, else null.
    ToolbarHintLabel* visibleHint() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateHover();

    Style m_style;
    QColor m_iconColor = OverlayPalette::toolbarIcon(true);
    QColor m_accent;
    bool m_dark = true;
    bool m_highlighted = false;
    bool m_hovered = false;
    qreal m_hoverProgress = 0; // 0 at rest, 1 under the pointer
    QVariantAnimation* m_hoverAnimation = nullptr;
    ControlHint* m_hint = nullptr;
};
