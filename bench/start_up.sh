#!/usr/bin/env bash
# The start-up of a default run: the program started with no arguments in a folder that holds
# the example list, Dane_PR2/liczby.txt (1000 numerals), as a user double-clicks it or types its
# name. Two figures, each against its target:
#   - its wall time against `true`'s, in alternating pairs, the median of the pairs' ratios
#     (target: within 1.6);
#   - its instructions, counted by callgrind (exact, so free of the machine's noise; target:
#     under 400,000).
# The run speaks Polish where the machine has the Polish locale, as its users' machines do.
#
#   bench/start_up.sh [BUILD_DIR] [PAIRS]     (default: build/bench, 201 pairs)
#
# Needs valgrind, and the benchmarks built (cmake --workflow --preset bench). Exits 1 when a
# figure misses its target. Run it on an otherwise idle machine.
set -euo pipefail

build=${1:-build/bench}
pairs=${2:-201}
program=$(realpath "$build/klasyfikator")
timer=$(realpath "$build/bench/start_up_timer")
work=$(mktemp -d "${TMPDIR:-/tmp}/klasyfikator-start-up.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/../examples/Dane_PR2" "$work/"
cd "$work"

language=C.UTF-8
if locale -a 2>/dev/null | grep -qixE 'pl_PL.utf-?8'; then language=pl_PL.UTF-8; fi
LC_ALL=$language "$program"  # the first run makes the results that every later run replaces
read -r ratio wall < <(LC_ALL=$language "$timer" "$pairs" "$program" -- true)
instructions=$(LC_ALL=$language valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  "$program" 2>&1 | awk '/Collected :/ { print $4 }')

printf 'the default run (1000 numerals, LC_ALL=%s, in a folder on %s)\n' "$language" \
  "$(df --output=fstype . | tail -1)"
printf '  wall time: %.3f ms, %s times true'"'"'s (median of %s pairs; target: within 1.6)\n' \
  "$(awk -v w="$wall" 'BEGIN { print w * 1000 }')" "$ratio" "$pairs"
printf '  instructions: %s (callgrind; target: under 400000)\n' "$instructions"
awk -v r="$ratio" -v i="$instructions" 'BEGIN { exit !(r <= 1.6 && i < 400000) }'
