#include "Services/Overlay/PanelPopupAppearance.h"

#include "Views/Style/OverlayPalette.h"
#include "Views/Style/PanelPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QWindow>

PanelPopupAppearance::PanelPopupAppearance(QWidget& panel, QObject* parent)
    : QObject(parent), m_panel(&panel), m_palette(PanelPalette::forAppearance(true)) {
    m_panel->setPalette(m_palette);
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
            // The desktop style draws a menu's edge a shade off its fill, which is lost on the
            // dark panel: the panel's menus get a visible outline.
            if (qobject_cast<QMenu*>(widget))
                widget->setStyleSheet(QStringLiteral("QMenu { border: 1px solid %1; }")
                                          .arg(OverlayPalette::popupOutline(m_dark).name(QColor::HexArgb)));
        }
    }
    return QObject::eventFilter(watched, event);
}
