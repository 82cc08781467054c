# The timing helpers that the benchmark scripts source: medians, wall and CPU times, peak memory.
TIMEFORMAT='%3R %3U %3S'

# Prints the median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "wall cpu" in seconds for one run of the command given.
timed() {
  local figures
  figures=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<<"$figures"
}

# Prints the peak resident memory in MiB of the command given (GNU time).
peak_mib() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
