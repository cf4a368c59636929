# Global shortcuts grab keys on X11 over Qt's own xcb connection: the core protocol, key symbols
# and XKB (detectable auto-repeat, keymap change notices), with the keyboard's layout groups read
# through xkbcommon (which keys a shortcut's character is on in each group, and on a US keyboard).
pkg_check_modules(BRIMWELL_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb)
pkg_check_modules(BRIMWELL_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11)
target_link_libraries(brimwell_core PUBLIC PkgConfig::BRIMWELL_XCB PkgConfig::BRIMWELL_XKBCOMMON)

# Stand-in for another program holding a shortcut, for the end-to-end tests.
if(BRIMWELL_BUILD_TESTS)
    add_executable(brimwell-grab-key ${CMAKE_SOURCE_DIR}/tests/e2e/tools/grab_key.cpp)
    target_link_libraries(brimwell-grab-key PRIVATE PkgConfig::BRIMWELL_XCB)
    set_target_properties(brimwell-grab-key PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} AUTOMOC OFF)
    # Presses physical keys through XTEST, as a keyboard does, and switches the layout group.
    pkg_check_modules(BRIMWELL_XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
    add_executable(brimwell-press-keys ${CMAKE_SOURCE_DIR}/tests/e2e/tools/press_keys.cpp)
    target_link_libraries(brimwell-press-keys PRIVATE PkgConfig::BRIMWELL_XCB PkgConfig::BRIMWELL_XCB_XTEST)
    set_target_properties(brimwell-press-keys PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} AUTOMOC OFF)
endif()

# Measures key press to overlay mapped or unmapped; run through bench/bench_hotkey_latency.sh.
if(BRIMWELL_BUILD_BENCHMARKS)
    pkg_check_modules(BRIMWELL_XCB_INPUT REQUIRED IMPORTED_TARGET xcb-xinput)
    add_executable(brimwell-hotkey-latency ${CMAKE_SOURCE_DIR}/bench/hotkey_latency.cpp)
    target_link_libraries(brimwell-hotkey-latency PRIVATE PkgConfig::BRIMWELL_XCB PkgConfig::BRIMWELL_XCB_INPUT)
    set_target_properties(brimwell-hotkey-latency PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench AUTOMOC OFF)
    # Launch to panel mapped; run through bench/startup.sh.
    add_executable(brimwell-launch-latency ${CMAKE_SOURCE_DIR}/bench/launch_latency.cpp)
    target_link_libraries(brimwell-launch-latency PRIVATE PkgConfig::BRIMWELL_XCB)
    set_target_properties(brimwell-launch-latency PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench AUTOMOC OFF)
endif()
