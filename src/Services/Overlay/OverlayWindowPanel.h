#pragma once

#include "Features/Overlay/OverlayPanel.h"

class OverlayWindowController;

// The overlay's panel as its root view sees it: the app's one overlay window controller.
class OverlayWindowPanel final : public OverlayPanel {
public:
    explicit OverlayWindowPanel(OverlayWindowController* controller = nullptr); // null: the shared one

    static OverlayWindowPanel& shared();

    void hide() override;
    void requestFocus() override;
    void enableWindowInteraction() override;
    int showCount() const override;

private:
    OverlayWindowController& controller() const;

    OverlayWindowController* m_controller;
};
