#!/usr/bin/env bash
# What --aids adds to each site of a sites batch: kivron --sites FILE --format csv over a
# generated file of sites all over the map (10,000 by default), the output to /dev/null, on
# one core (--jobs 1) and on all of them, once without the aids and once with
# --aids --date 2026-12-24. The figure is the difference of the two wall times over the
# sites; the sun's places, computed once for the date, are part of it. The goal: at most
# 100 us a site added on one core. The script measures, it does not judge: it exits 0
# whatever the figures, 1 only when there is nothing to measure.
#
# Usage: bench/aids_sites_bench.sh
# Environment:
#   KIVRON_BENCH_BUILD   build directory (default: build-bench in the project root)
#   KIVRON_BENCH_BINARY  measure this program instead of building one
#   KIVRON_BENCH_SITES   number of sites (default 10000)
#   KIVRON_BENCH_RUNS    runs of each command, the best taken (default 5)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVRON_BENCH_BUILD:-$root/build-bench}
sites=${KIVRON_BENCH_SITES:-10000}
runs=${KIVRON_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/bench/program.sh"
bench_program aids_sites_bench || exit 1
[ -x "$kivron" ] || { echo "aids_sites_bench: no program at $kivron" >&2; exit 1; }

awk -v n="$sites" 'BEGIN {
  srand(24)
  for (i = 0; i < n; i++) printf "\"SITE %d, MAP\",%.2f,%.2f\n", i, rand() * 140 - 70, rand() * 360 - 180
}' > "$work/sites.csv"
# A real run with the aids: a program that fails at once would look fast.
"$kivron" --sites "$work/sites.csv" --jobs 1 --format csv --aids --date 2026-12-24 2>&1 |
  head -n 2 | grep -q 'compass_bearing' || echo "aids_sites_bench: warning: no aids columns" >&2

# The best of $runs wall times of a command, seconds.
best() {
  local fastest="" t
  for ((i = 0; i < runs; ++i)); do
    t=$( { TIMEFORMAT=%R; time "$@" > /dev/null 2>&1; } 2>&1 )
    if [ -z "$fastest" ] || awk -v a="$t" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then
      fastest=$t
    fi
  done
  echo "$fastest"
}

echo "sites batch: $sites sites, CSV to /dev/null, best of $runs runs"
echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
# Instructions, which other work on the machine does not change: callgrind over the first
# 200 sites, where valgrind is installed.
if command -v valgrind > /dev/null; then
  head -n 200 "$work/sites.csv" > "$work/few.csv"
  count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$kivron" --sites "$work/few.csv" \
      --jobs 1 --format csv "$@" > /dev/null 2> "$work/cg.log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log" | tail -n 1
  }
  plain_ir=$(count)
  aids_ir=$(count --aids --date 2026-12-24)
  awk -v p="$plain_ir" -v a="$aids_ir" 'BEGIN {
    printf "instructions for 200 sites: without --aids %d, with --aids %d, added %d a site\n",
      p, a, (a - p) / 200 }'
fi
for jobs in 1 "$(nproc)"; do
  plain=$(best "$kivron" --sites "$work/sites.csv" --jobs "$jobs" --format csv)
  aids=$(best "$kivron" --sites "$work/sites.csv" --jobs "$jobs" --format csv --aids --date 2026-12-24)
  awk -v p="$plain" -v a="$aids" -v n="$sites" -v j="$jobs" 'BEGIN {
    added = (a - p) / n * 1e6
    printf "--jobs %s: without --aids %.3f s, with --aids %.3f s, added %.1f us a site\n", j, p, a, added
    if (j == 1) printf "at most 100 us a site added on one core: %s\n", added <= 100 ? "met" : "NOT met"
  }'
done
exit 0
