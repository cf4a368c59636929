#pragma once

#include <QColor>
#include <QProxyStyle>

// The desktop style, with a menu's edge drawn in a colour of its own over what the style draws:
// most styles draw the edge a shade off the menu's fill, which is lost on the dark panel. The fill,
// the items and their highlight stay the style's own, in the menu's palette.
class MenuEdgeStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MenuEdgeStyle(QObject* parent = nullptr);

    void setEdge(const QColor& edge) { m_edge = edge; }
    QColor edge() const { return m_edge; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QColor m_edge;
};
