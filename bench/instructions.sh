#!/usr/bin/env bash
# Counts the instructions that each scan path spends on a numeral, with callgrind (exact, so free
# of the machine's noise): the program classifies 300 000 numerals of 1 to 40 digits (6.5 MB,
# `generate_numerals --count 300000 --seed 7`) with -q -a, once a path, KLASYFIKATOR_SCAN naming
# it, and the whole run's instructions are divided by the numerals and by the bytes.
#
#   bench/instructions.sh [BUILD_DIR]     (default: build/bench)
#
# Needs valgrind, and the program built (cmake --workflow --preset bench). A path the processor
# lacks is left out; valgrind runs no AVX-512 code.
set -euo pipefail

build=${1:-build/bench}
program=$(realpath "$build/klasyfikator")
generator=$(realpath "$build/generate_numerals")
work=$(mktemp -d "${TMPDIR:-/tmp}/klasyfikator-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

numerals=300000
"$generator" --count "$numerals" --seed 7 >"$work/list.txt"
bytes=$(stat -c %s "$work/list.txt")
printf 'instructions of a whole run over %s numerals (%s bytes), by scan path\n' "$numerals" "$bytes"
for path in plain sse2 avx2; do
  if ! KLASYFIKATOR_SCAN=$path "$program" -q -a -i "$work/list.txt" -o "$work" 2>/dev/null; then
    printf '  %-6s not on this processor\n' "$path"
    continue
  fi
  total=$(KLASYFIKATOR_SCAN=$path valgrind --tool=callgrind --callgrind-out-file="$work/out.$path" \
    "$program" -q -a -i "$work/list.txt" -o "$work" 2>&1 | awk '/Collected :/ { print $4 }')
  awk -v p="$path" -v t="$total" -v n="$numerals" -v b="$bytes" \
    'BEGIN { printf "  %-6s %11d  %6.1f a numeral  %5.2f a byte\n", p, t, t / n, t / b }'
done
