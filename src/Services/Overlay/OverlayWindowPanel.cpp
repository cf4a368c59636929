/*
 * Forwards each OverlayPanel call to an overlay window controller: the one passed in, or else
 * OverlayWindowController::shared().
 */
#include "Services/Overlay/OverlayWindowPanel.h"

#include "Services/Overlay/OverlayWindowController.h"

OverlayWindowPanel::OverlayWindowPanel(OverlayWindowController* controller) : m_controller(controller) {}

// A function-local instance with no controller of its own, created on first use.
OverlayWindowPanel& OverlayWindowPanel::shared() {
    static OverlayWindowPanel panel;
    return panel;
}

OverlayWindowController& OverlayWindowPanel::controller() const {
    // Looked up at each use, so a test's controller installed later is the one used.
    return m_controller ? *m_controller : OverlayWindowController::shared();
}

void OverlayWindowPanel::hide() {
    controller().hide();
}

void OverlayWindowPanel::requestFocus() {
    controller().requestFocus();
}

void OverlayWindowPanel::enableWindowInteraction() {
    controller().enableWindowInteraction();
}

int OverlayWindowPanel::showCount() const {
    return controller().showCount();
}
