// Times a global shortcut from the key press to the overlay panel appearing and disappearing.
// Each run starts `xdotool key CHORD`; the key press is taken from XInput 2 raw key events (the
// moment the X server handled the key), the result from the first map or unmap of a top-level
// window after it. Runs alternate between showing and hiding the overlay.
// Usage: brimwell-hotkey-latency [RUNS] [CHORD] [LETTER]   (defaults: 20 ctrl+alt+n n)
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp so that xdotool inherits this process's environment, DISPLAY included,
// and types into the same X server that is being watched.
extern char** environ;

namespace {
using SteadyClock = std::chrono::steady_clock;

double milliseconds(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes the samples by value and sorts that copy. With an odd count the median is the middle
// value; with an even count it is the mean of the two middle ones, e.g. {1, 2, 3, 9} gives (2 + 3)
// / 2 = 2.5.
void report(const char* label, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%-28s no samples\n", label);
        return;
    }
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2 ? values[values.size() / 2]
                                            : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    std::printf("%-28s median %7.2f ms   min %7.2f   max %7.2f   (n=%zu)\n", label, median, values.front(),
                values.back(), values.size());
}
} // namespace

int main(int argc, char* argv[]) {
    // A run is one press that shows the overlay and one that hides it, so the loop below makes
    // runs * 2 presses. A non-numeric or zero RUNS becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const char* chord = argc > 2 ? argv[2] : "ctrl+alt+n";
    // Only the first character of LETTER is used, and it is passed on as a keysym, which matches
    // its character code for plain Latin letters.
    const char letter = argc > 3 ? argv[3][0] : 'n';

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present) {
        std::fprintf(stderr, "the X server has no XInput extension\n");
        return 1;
    }
    // Announces XI 2.0 to the server before XI2 events are selected; the reply is only waited for
    // and then freed.
    std::free(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr));
    // Lays the one-word event mask directly after its header, because the request reads mask_len
    // 32-bit words following each header.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    xcb_input_xi_select_events(connection, root, 1, &mask.head);
    // Substructure notification on the root reports maps and unmaps of its children, the top-level
    // windows, whichever program owns them.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    // Only the first keycode bound to the letter is compared against the raw events.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(letter));
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "no key for %c\n", letter);
        return 1;
    }
    const xcb_keycode_t keyCode = codes[0];
    xcb_flush(connection);

    std::vector<double> toMapped, toUnmapped, spawnToMapped, spawnToUnmapped;
    int missed = 0;
    for (int run = 0; run < runs * 2; ++run) {
        const SteadyClock::time_point started = SteadyClock::now();
        char* arguments[] = {const_cast<char*>("xdotool"), const_cast<char*>("key"), const_cast<char*>(chord),
                             nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, arguments, environ) != 0) {
            std::fprintf(stderr, "cannot start xdotool\n");
            return 1;
        }
        // Stays empty until the letter's own keycode is pressed, so the presses of the chord's
        // modifiers do not start the clock.
        std::optional<SteadyClock::time_point> pressed;
        bool done = false;
        const SteadyClock::time_point deadline = started + std::chrono::seconds(3);
        while (!done && SteadyClock::now() < deadline) {
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const SteadyClock::time_point now = SteadyClock::now();
                // Clears the high bit that marks events sent by another client, so their type
                // compares like any other.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_GE_GENERIC) {
                    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                    auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
                    if (generic->extension == xinput->major_opcode &&
                        generic->event_type == XCB_INPUT_RAW_KEY_PRESS && raw->detail == keyCode && !pressed)
                        pressed = now;
                } else if (!done && pressed && (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY)) {
                    const bool mapped = type == XCB_MAP_NOTIFY;
                    (mapped ? toMapped : toUnmapped).push_back(milliseconds(now - *pressed));
                    (mapped ? spawnToMapped : spawnToUnmapped).push_back(milliseconds(now - started));
                    done = true;
                }
                std::free(event);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!done)
            ++missed;
        // Let the panel settle (focus, fade) before the next press, and drop what it sent.
        poll(nullptr, 0, 400);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

    report("key press -> mapped", toMapped);
    report("key press -> unmapped", toUnmapped);
    report("xdotool start -> mapped", spawnToMapped);
    report("xdotool start -> unmapped", spawnToUnmapped);
    if (missed)
        std::printf("%d presses changed no window within 3 s\n", missed);
    return missed ? 1 : 0;
}
