// Times a launch from exec to the first top-level window mapped: starts COMMAND and waits for the
// X server to report a map of a window (or a window-manager frame holding one) titled TITLE.
// Prints "<pid> <milliseconds>" and leaves the program running; the caller stops it by that pid.
// The program's output goes to LOG.
// Usage: brimwell-launch-latency TITLE LOG COMMAND [ARGS...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {
using SteadyClock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Reads at most 256 32-bit units, which is 1024 bytes, so a longer title comes back truncated and
// never matches. A property of any other type yields an empty string.
std::string property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr);
    std::string value;
    if (reply)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

// The window or, for a window manager's frame, one of its descendants carries the title.
bool holdsTitle(xcb_connection_t* connection, xcb_window_t window, const std::string& title,
                xcb_atom_t netName, xcb_atom_t utf8, int depth = 0) {
    // Checks the UTF-8 _NET_WM_NAME first, then the older WM_NAME string.
    if (property(connection, window, netName, utf8) == title ||
        property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title)
        return true;
    // The search goes at most three levels below the mapped window, enough for a window manager's
    // frame around a client.
    if (depth >= 3)
        return false;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    bool found = false;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = holdsTitle(connection, children[i], title, netName, utf8, depth + 1);
    }
    std::free(tree);
    return found;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE LOG COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    // A round trip, so the server has applied the event mask before the command starts and its
    // first map cannot be missed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    // The program's stdout is appended to LOG; stderr is then duplicated from it, so this open
    // must come before the dup2.
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    const SteadyClock::time_point started = SteadyClock::now();
    pid_t pid = 0;
    // argv + 3 is COMMAND followed by its arguments and argv's own terminating null.
    if (posix_spawnp(&pid, argv[3], &output, nullptr, argv + 3, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 1;
    }
    posix_spawn_file_actions_destroy(&output);
    const SteadyClock::time_point deadline = started + std::chrono::seconds(10);
    while (SteadyClock::now() < deadline) {
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const SteadyClock::time_point now = SteadyClock::now();
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            // The window field is read from every event but only used when the event is a map. It
            // is copied out, so freeing the event first is harmless.
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            // Maps of windows without the title are skipped. Events that arrive during the
            // property round trips are queued and handled on the next pass.
            if (mapped && holdsTitle(connection, window, title, netName, utf8)) {
                std::printf("%d %.1f\n", int(pid),
                            std::chrono::duration<double, std::milli>(now - started).count());
                // Returns without stopping the child, which the caller ends by the printed pid.
                return 0;
            }
        }
        if (xcb_connection_has_error(connection))
            break;
    }
    // On timeout or a broken connection, -1 stands in for the time, and the pid is still printed
    // so the caller can stop the program.
    std::printf("%d -1\n", int(pid));
    return 1;
}
