#!/usr/bin/env bash
# Times checking a folder of right results (--check) against the run that wrote them, on the
# 4 million numerals that bench/compare.sh uses (86 MB, --all), and on the same folder saved with
# CR LF line ends. The runs alternate; each figure is the median of the ratios of the pairs, in
# wall and in CPU time. Peak memory comes from GNU time, also for forty folders checked at once.
#
#   bench/check.sh [BUILD_DIR] [RUNS]     (default: build/bench, 11 runs)
#
# Needs the benchmarks built (cmake --workflow --preset bench) and GNU time
# (apt-get install -y time). Run it on an otherwise idle machine.
set -euo pipefail

build=${1:-build/bench}
runs=${2:-11}
program=$(realpath "$build/klasyfikator")
generator=$(realpath "$build/generate_numerals")
work=$(mktemp -d "${TMPDIR:-/tmp}/klasyfikator-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
source "$(dirname "$0")/timing.sh"

# against NAME FOLDER: times checking FOLDER against a run into $work/out.
against() {
  local name=$1 folder=$2 wall="" cpu="" run
  "$program" --all -i "$work/list.txt" --check="$folder" >/dev/null || {
    echo "the check of $folder does not agree" >&2
    exit 1
  }
  for ((run = 0; run < runs; run++)); do
    read -r run_wall run_cpu < <(timed "$program" --all -i "$work/list.txt" -o "$work/out")
    read -r check_wall check_cpu < <(timed "$program" --all -i "$work/list.txt" --check="$folder")
    wall+="$(awk -v a="$check_wall" -v b="$run_wall" 'BEGIN { print a / b }') "
    cpu+="$(awk -v a="$check_cpu" -v b="$run_cpu" 'BEGIN { print (b > 0) ? a / b : 0 }') "
  done
  printf '%s: check / run, wall %s  cpu %s\n' "$name" \
    "$(tr ' ' '\n' <<<"$wall" | grep . | median)" "$(tr ' ' '\n' <<<"$cpu" | grep . | median)"
}

mkdir -p "$work/out" "$work/right" "$work/crlf"
"$generator" --count 4000000 --seed 7 >"$work/list.txt"
"$program" --all -i "$work/list.txt" -o "$work/right"
for name in przez2.txt przez8.txt maxmin.txt; do
  sed 's/$/\r/' "$work/right/$name" >"$work/crlf/$name"
done
against "4 million numerals, right results" "$work/right"
against "4 million numerals, right results with CR LF line ends" "$work/crlf"
folders=()
for ((i = 0; i < 40; i++)); do folders+=("--check=$work/right"); done
printf 'peak memory: run %s MiB, check of one folder %s MiB, of forty %s MiB\n' \
  "$(peak_mib "$program" --all -i "$work/list.txt" -o "$work/out")" \
  "$(peak_mib "$program" --all -i "$work/list.txt" --check="$work/right")" \
  "$(peak_mib "$program" --all -i "$work/list.txt" "${folders[@]}")"
