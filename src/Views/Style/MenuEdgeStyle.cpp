/*
 * Draws each menu panel as the base style does, then outlines it in the edge colour when one is
 * set.
 */
#include "Views/Style/MenuEdgeStyle.h"

#include <QPainter>
#include <QStyleOption>

// With no base style given, the proxy uses the application's style; the parent is set apart
// because this constructor takes none.
MenuEdgeStyle::MenuEdgeStyle(QObject* parent) : QProxyStyle(nullptr) {
    setParent(parent);
}

void MenuEdgeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_PanelMenu || !m_edge.isValid())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(m_edge);
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the right and bottom strokes of the one-pixel pen fall inside the
    // rect.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
