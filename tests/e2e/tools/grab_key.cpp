// Plays "another program" for the end-to-end tests: grabs one key with exact modifiers on the root
// window, as a desktop's own shortcut daemon would, prints "grabbed" and holds the grab until it is
// stopped. Usage: brimwell-grab-key LETTER [shift] [control] [alt] [super]
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 2 || std::strlen(argv[1]) != 1) {
        std::fprintf(stderr, "usage: %s LETTER [shift] [control] [alt] [super]\n", argv[0]);
        return 2;
    }
    uint16_t modifiers = 0;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "shift"))
            modifiers |= XCB_MOD_MASK_SHIFT;
        else if (!std::strcmp(argv[i], "control"))
            modifiers |= XCB_MOD_MASK_CONTROL;
        else if (!std::strcmp(argv[i], "alt"))
            modifiers |= XCB_MOD_MASK_1;
        else if (!std::strcmp(argv[i], "super"))
            modifiers |= XCB_MOD_MASK_4;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(argv[1][0]));
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "no key for %s\n", argv[1]);
        return 1;
    }
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::fprintf(stderr, "grab failed with error %d\n", error->error_code);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    for (;;)
        pause();
}
