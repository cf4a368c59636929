#pragma once

// What the overlay's root needs of the panel that shows it. The app's overlay window controller
// implements it; tests use a fake.
class OverlayPanel {
public:
    virtual ~OverlayPanel() = default;

    virtual void hide() = 0;
    // Gives the keyboard to the editor and lets the panel take input.
    virtual void requestFocus() = 0;
    virtual void enableWindowInteraction() = 0;
    // Counts the shows of the panel, so that work scheduled by one showing can tell whether the
    // panel has been shown again since.
    virtual int showCount() const = 0;
};
