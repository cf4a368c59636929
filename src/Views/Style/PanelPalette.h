#pragma once

#include <QPalette>

// The desktop-style colours of the overlay panel in its dark or light appearance, for what the
// glass does not draw itself: context menus, tooltips, dialogs and plain controls inside the panel.
namespace PanelPalette {

QPalette forAppearance(bool dark);

} // namespace PanelPalette
