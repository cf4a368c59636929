#!/usr/bin/env bash
# The work a keystroke and a show of the panel cost the interface thread, counted in instructions
# (valgrind's callgrind) rather than timed, so that a busy machine does not change the figures: typing
# into the overlay's editor (bench_DraftKeystroke's BM_TypingWithManyNotes, the keys alone, not the
# commits between them) and building, showing and drawing a fresh root view (BM_ShowWithManyNotes),
# each with few and with 100,000 notes in the store. Nothing of either may grow with the notes: the
# two counts of each stay within a few percent.
#
#   bench/keystroke_work.sh [build]   (needs valgrind; takes a few minutes)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
bench="$build/bench/bench_DraftKeystroke"
[ -x "$bench" ] || { echo "build bench_DraftKeystroke first ($bench)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work="$(mktemp -d /tmp/brimwell-work.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The instructions inside one function over a whole run.
count() { # FILTER FUNCTION
  local out="$work/callgrind.out"
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect="$2" "$bench" --benchmark_filter="$1" >/dev/null 2>&1 || return 1
  # Nothing counted (a filter that matches no benchmark, a function not found) is no figure.
  callgrind_annotate "$out" 2>/dev/null |
    awk '/PROGRAM TOTALS/ { gsub(",", "", $1); if ($1 ~ /^[0-9]+$/ && $1 > 0) { print $1; found = 1 } }
         END { exit !found }'
}

report() { # LABEL FILTER FUNCTION CALLS
  local instructions
  instructions=$(count "$2" "$3") || { echo "$1: the run failed" >&2; return; }
  awk -v label="$1" -v n="$instructions" -v calls="$4" \
    'BEGIN { printf "%s: %.2f million instructions each (%d)\n", label, n / calls / 1e6, calls }'
}

# BM_TypingWithManyNotes types 10 keys in each of its 5 iterations; BM_ShowWithManyNotes is held to
# 20 shows. Their names end in "/iterations:N", so a filter ends at the argument's slash.
report "keystroke, 1,000 notes" 'BM_TypingWithManyNotes/1000/' '*typeKey*' 50
report "keystroke, 100,000 notes" 'BM_TypingWithManyNotes/100000/' '*typeKey*' 50
report "show, no notes" 'BM_ShowWithManyNotes/0/' '*showAgain*' 20
report "show, 100,000 notes" 'BM_ShowWithManyNotes/100000/' '*showAgain*' 20
