#!/usr/bin/env bash
# Latency of the global shortcut under Xvfb + openbox: from the Ctrl+Alt+N key press (xdotool,
# seen by the X server) to the overlay panel mapped, and from a second press to unmapped. Prints the
# medians of RUNS presses each (default 20).
# Usage: bench/bench_hotkey_latency.sh [RUNS]   (after ./scripts/configure-build)
root="$(cd "$(dirname "$0")/.." && pwd)"
export BRIMWELL_BIN="${BRIMWELL_BIN:-$root/build/brimwell}"
probe="${BRIMWELL_LATENCY_PROBE:-$root/build/bench/brimwell-hotkey-latency}"
[ -x "$probe" ] || { echo "build first: $probe is missing" >&2; exit 1; }
source "$root/tests/e2e/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay never opened at launch"
# Start from a hidden overlay, so runs alternate show, hide.
xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the overlay"
sleep 0.5

"$probe" "${1:-20}" ctrl+alt+n n || e2e_fail "some presses changed no window"
e2e_pass
