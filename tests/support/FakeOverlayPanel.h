#pragma once

#include "Features/Overlay/OverlayPanel.h"

// Counts what the overlay asks of its panel.
class FakeOverlayPanel final : public OverlayPanel {
public:
    void hide() override { ++hides; }
    void requestFocus() override { ++focusRequests; }
    void enableWindowInteraction() override { ++interactionRequests; }
    int showCount() const override { return shows; }

    int hides = 0;
    int focusRequests = 0;
    int interactionRequests = 0;
    int shows = 1;
};
