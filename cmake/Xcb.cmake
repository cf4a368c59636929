# Global shortcuts grab keys on X11 over Qt's own xcb connection: the core protocol, key symbols
# and XKB (detectable auto-repeat, keymap change notices).
pkg_check_modules(BRIMWELL_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb)
target_link_libraries(brimwell_core PUBLIC PkgConfig::BRIMWELL_XCB)
