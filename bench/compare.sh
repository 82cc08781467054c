#!/usr/bin/env bash
# Times klasyfikator against `wc -w`, `cat` and the read-and-write floor (bench/read_write_floor)
# on lists made by the project's generator, and prints the ratios in one run:
#   - 4 million numerals of 1 to 40 digits (86 MB), --all;
#   - the 1000-numeral example list, the default run;
#   - one even numeral of 50 million digits, --all;
#   - one odd numeral of 10 million digits, and one of 100 million, --all: their lines go to no
#     result, so the floor only reads them.
# Each list is read once first, so that every program finds it in the page cache; the runs
# alternate, and each figure is the median of the ratios of the pairs. Peak memory comes from
# GNU time, also for 100 million bytes of one numeral through a pipe.
#
#   bench/compare.sh [BUILD_DIR] [RUNS]     (default: build/bench, 9 runs)
#
# Needs the benchmarks built (cmake --workflow --preset bench) and GNU time
# (apt-get install -y time). Run it on an otherwise idle machine.
set -euo pipefail

build=${1:-build/bench}
runs=${2:-9}
program=$(realpath "$build/klasyfikator")
generator=$(realpath "$build/generate_numerals")
floor=$(realpath "$build/bench/read_write_floor")
work=$(mktemp -d "${TMPDIR:-/tmp}/klasyfikator-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
source "$(dirname "$0")/timing.sh"

# compare NAME LIST ARGUMENTS...: times the program on LIST against the three others.
compare() {
  local name=$1 list=$2
  shift 2
  cat "$list" >/dev/null
  (cd "$work/out" && "$program" "$@" -i "$list" >/dev/null 2>&1)
  local written
  written=$(cat "$work"/out/przez2.txt "$work"/out/przez8.txt "$work"/out/maxmin.txt | wc -c)
  local -A wall cpu
  local run other
  for ((run = 0; run < runs; run++)); do
    read -r ours_wall ours_cpu < <(cd "$work/out" && timed "$program" "$@" -i "$list")
    read -r wc_wall wc_cpu < <(timed wc -w "$list")
    read -r cat_wall cat_cpu < <(timed cat "$list")
    read -r floor_wall floor_cpu < <(timed "$floor" "$list" "$work/floor.out" "$written")
    for other in wc cat floor; do
      local w=${other}_wall c=${other}_cpu
      wall[$other]+="$(awk -v a="$ours_wall" -v b="${!w}" 'BEGIN { print a / b }') "
      cpu[$other]+="$(awk -v a="$ours_cpu" -v b="${!c}" 'BEGIN { print (b > 0) ? a / b : 0 }') "
    done
    wall[ours]+="$ours_wall "
  done
  printf '%s (%s bytes; klasyfikator %s)\n' "$name" "$(stat -c %s "$list")" "$*"
  printf '  klasyfikator: median %s s wall, peak %s MiB\n' \
    "$(tr ' ' '\n' <<<"${wall[ours]}" | grep . | median)" \
    "$(cd "$work/out" && peak_mib "$program" "$@" -i "$list")"
  for other in wc cat floor; do
    printf '  ratio to %-6s wall %s  cpu %s\n' "$other" \
      "$(tr ' ' '\n' <<<"${wall[$other]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${cpu[$other]}" | grep . | median)"
  done
}

mkdir -p "$work/out"
"$generator" --count 4000000 --seed 7 >"$work/list.txt"
compare "4 million numerals of 1 to 40 digits" "$work/list.txt" --all
"$generator" >"$work/example.txt"
compare "the 1000-numeral example list" "$work/example.txt"
"$generator" --count 1 --min-digits 49999999 --max-digits 49999999 --seed 3 >"$work/huge.txt"
{ head -c 49999999 "$work/huge.txt"; printf '0\n'; } >"$work/even.txt"  # its last digit 0
compare "one even numeral of 50 million digits" "$work/even.txt" --all
for digits in 10000000 100000000; do
  { head -c $((digits - 1)) /dev/zero | tr '\0' 0; printf '1\n'; } >"$work/odd.txt"
  compare "one odd numeral of $digits digits" "$work/odd.txt" --all
done
head -c 100000000 /dev/zero | tr '\0' 1 >"$work/ones.txt"
printf 'one numeral of 100 million bytes through a pipe: peak %s MiB\n' \
  "$(cd "$work/out" && cat "$work/ones.txt" | peak_mib "$program" --all -i -)"
