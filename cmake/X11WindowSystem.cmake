# The X11 window-system layer: EWMH states and activation over xcb, desktop-wide clicks through
# XInput 2 raw events.
pkg_check_modules(BRIMWELL_X11_WINDOW REQUIRED IMPORTED_TARGET xcb xcb-xinput)
target_link_libraries(brimwell_core PUBLIC PkgConfig::BRIMWELL_X11_WINDOW)
