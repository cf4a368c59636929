#include "Services/Overlay/PanelPopupAppearance.h"

#include "Views/Style/MenuEdgeStyle.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/PanelPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QWindow>

PanelPopupAppearance::PanelPopupAppearance(QWidget& panel, QObject* parent)
    : QObject(parent), m_panel(&panel), m_palette(PanelPalette::forAppearance(true)),
      m_menuStyle(new MenuEdgeStyle(this)) {
    m_panel->setPalette(m_palette);
    m_menuStyle->setEdge(OverlayPalette::popupOutline(m_dark));
    // Popups are made on demand by the widgets they belong to; their Show comes before they are
    // painted, and is the one moment every kind of them passes through.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

PanelPopupAppearance::~PanelPopupAppearance() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void PanelPopupAppearance::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_palette = PanelPalette::forAppearance(dark);
    m_menuStyle->setEdge(OverlayPalette::popupOutline(dark));
    if (m_panel)
        m_panel->setPalette(m_palette);
}

bool PanelPopupAppearance::opensFrom(const QWidget* window, const QWidget* panel) {
    if (!window || !panel || window == panel)
        return false;
    for (const QWidget* ancestor = window->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor == panel)
            return true;
    }
    const QWindow* handle = window->windowHandle();
    return handle && panel->windowHandle() && handle->transientParent() == panel->windowHandle();
}

bool PanelPopupAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && opensFrom(widget, m_panel)) {
            widget->setPalette(m_palette);
            // The panel's menus get a visible outline. Not through a style sheet: one on a menu
            // fills it with the style sheet's default colours instead of the palette's, and the
            // panel's light text then stands on a light fill.
            if (qobject_cast<QMenu*>(widget))
                widget->setStyle(m_menuStyle);
        }
    }
    return QObject::eventFilter(watched, event);
}
