#pragma once

// The pages of the overlay panel, in the order the overlay lists them. Never stored.
enum class OverlayMode {
    notes,
    settings,
    shortcuts,
    clipboardHistory,
    todo,
    voice,
    screenshots,
};
