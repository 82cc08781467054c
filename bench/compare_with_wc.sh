#!/usr/bin/env bash
# Times `klasyfikator --all` against `wc -w` on the same lists, made by the project's generator:
# 4 million numerals of 1 to 40 digits, and one numeral of 50 million digits. Each list is read
# once first, so that both programs find it in the page cache; the runs alternate, and the
# figure given is the median of the ratios of the pairs. Peak memory comes from /usr/bin/time -v.
#
#   bench/compare_with_wc.sh [BUILD_DIR] [RUNS]     (default: build/default, 7 runs)
#
# Needs the programs built (cmake --workflow --preset run) and GNU time (apt-get install -y time).
set -euo pipefail

build=${1:-build/default}
runs=${2:-7}
program=$(realpath "$build/klasyfikator")
generator=$(realpath "$build/generate_numerals")
work=$(mktemp -d "${TMPDIR:-/tmp}/klasyfikator-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

now() { date +%s%N; }

# Prints the median of the numbers on standard input.
median() { grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints the peak resident memory in KiB of the command given.
peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }'; }

compare() {
  local name=$1 list=$2
  cat "$list" >/dev/null
  local ratios="" ours_all="" wc_all=""
  for ((run = 0; run < runs; run++)); do
    local start middle end
    start=$(now)
    wc -w "$list" >/dev/null
    middle=$(now)
    (cd "$work" && "$program" --all -i "$list")
    end=$(now)
    local wc_ns=$((middle - start)) ours_ns=$((end - middle))
    ratios+="$(awk -v a="$ours_ns" -v b="$wc_ns" 'BEGIN { print a / b }')"$'\n'
    ours_all+="$((ours_ns / 1000000))"$'\n'
    wc_all+="$((wc_ns / 1000000))"$'\n'
  done
  local memory
  memory=$(cd "$work" && peak_kib "$program" --all -i "$list")
  printf '%s (%s bytes)\n' "$name" "$(stat -c %s "$list")"
  printf '  wc -w:                 median %s ms\n' "$(median <<<"$wc_all")"
  printf '  klasyfikator --all:    median %s ms, peak memory %s KiB\n' \
    "$(median <<<"$ours_all")" "$memory"
  printf '  ratio (median of %s):  %s\n' "$runs" "$(median <<<"$ratios")"
}

"$generator" --count 4000000 --seed 7 >"$work/list.txt"
compare "4 million numerals of 1 to 40 digits" "$work/list.txt"
"$generator" --count 1 --min-digits 50000000 --max-digits 50000000 >"$work/huge.txt"
compare "one numeral of 50 million digits" "$work/huge.txt"
