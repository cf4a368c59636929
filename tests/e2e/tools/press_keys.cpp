// Presses keys for the end-to-end tests as a keyboard does: by their key codes, through XTEST, so
// the layout in use decides what they type (xdotool looks keys up by symbol and remaps them).
// Usage: brimwell-press-keys STEP...
//   group N         lock the keyboard layout group N (0 for the first layout)
//   CODE[+CODE...]  press the key codes in order, then let them go in reverse order
#include <xcb/xcb.h>
#include <xcb/xtest.h>
// xkb.h names a struct member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool fake(xcb_connection_t* connection, uint8_t type, uint8_t code) {
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_test_fake_input_checked(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    std::free(error);
    return error == nullptr;
}

bool lockGroup(xcb_connection_t* connection, int group) {
    xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported)
        return false;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0,
                                                                       0, 1, uint8_t(group), 0, 0, 0));
    std::free(error);
    return error == nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [group N] CODE[+CODE...]...\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "group") && i + 1 < argc) {
            if (!lockGroup(connection, std::atoi(argv[++i]))) {
                std::fprintf(stderr, "cannot lock group %s\n", argv[i]);
                return 1;
            }
            continue;
        }
        std::vector<uint8_t> codes;
        std::string chord = argv[i];
        for (size_t start = 0; start <= chord.size();) {
            const size_t end = std::min(chord.find('+', start), chord.size());
            const int code = std::atoi(chord.substr(start, end - start).c_str());
            if (code < 8 || code > 255) {
                std::fprintf(stderr, "not a key code: %s\n", argv[i]);
                return 2;
            }
            codes.push_back(uint8_t(code));
            start = end + 1;
        }
        for (uint8_t code : codes) {
            if (!fake(connection, XCB_KEY_PRESS, code))
                return 1;
        }
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            if (!fake(connection, XCB_KEY_RELEASE, *it))
                return 1;
        }
    }
    xcb_disconnect(connection);
    return 0;
}
