#!/usr/bin/env bash
# Measures the sites batch: kivron --sites FILE --format csv over a generated file of sites
# (a million by default), the output to /dev/null, with the built-in catalogue. Figures:
#   sites per second with one worker (--jobs 1)
#   speed-up with 2, 4 and 8 workers against one, and its share of linear (speed-up / jobs)
#   the processor time of each run (user and system), whose growth with the workers is the
#   cost of spreading the work, apart from what other work on the machine takes away
#   peak resident memory of each run (GNU time's %M)
# then, on one core and the same sites (200,000 of them), kivron against its floor
# (bench/sites_floor.cpp: the arithmetic of each site and its rows, nothing else) for CSV,
# JSON and text: the ratio of each pair of runs taken in turns, min, median and max;
# and the peak memory of a million sites with a catalogue of 359 satellites, with as many
# workers as processors and with 1024, in CSV and text;
# and whether the goals hold: at least 25,000 sites per second on one core, at least
# 0.8 x linear speed-up to 8 cores, under 64 MiB peak memory in every run, kivron within
# 1.25 x its floor for CSV and JSON and 1.5 x for text (the median).
#
# Usage: bench/sites_bench.sh
# Environment:
#   KIVRON_BENCH_BUILD   build directory (default: build-bench in the project root)
#   KIVRON_BENCH_BINARY  measure this program instead of building one
#   KIVRON_BENCH_FLOOR   the floor program (default: built as the sites_floor target)
#   KIVRON_BENCH_SITES   number of sites (default 1000000)
#   KIVRON_BENCH_JOBS    the worker counts to measure (default "1 2 4 8")
#   KIVRON_BENCH_PAIRS   pairs of runs against the floor, for each format (default 5)
#   KIVRON_BENCH_FLOOR_ONLY  when set, only the figures against the floor (bench/figures.sh)
#
# Other work on the machine slows the runs with many workers first; the load average is
# printed with the figures. The runs use the C.UTF-8 locale. The script measures, it does not
# judge: it exits 0 whatever the figures, and 1 only when it has nothing to measure.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVRON_BENCH_BUILD:-$root/build-bench}
sites=${KIVRON_BENCH_SITES:-1000000}
jobs_list=${KIVRON_BENCH_JOBS:-"1 2 4 8"}
pairs=${KIVRON_BENCH_PAIRS:-5}
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/bench/program.sh"
bench_program sites_bench || exit 1
if [ ! -x "$kivron" ] || ! /usr/bin/time -f %M true >/dev/null 2>&1; then
  echo "sites_bench: needs the program at $kivron and GNU time (/usr/bin/time)" >&2
  exit 1
fi

floor=${KIVRON_BENCH_FLOOR:-$build/sites_floor}
if [ -z "${KIVRON_BENCH_FLOOR:-}" ] &&
  ! cmake --build "$build" --target sites_floor -j "$(nproc)" >>"$work/build.log" 2>&1; then
  floor=""
  echo "sites_bench: the floor program did not build: no floor figures" >&2
fi

# Sites all over the map, north and south, east and west; the same file on every run.
awk -v n="$sites" 'BEGIN {
  srand(12)
  print "place,latitude,longitude"
  for (i = 1; i <= n; ++i)
    printf "\"SITE %d, REGION\",%.2f,%.2f\n", i, rand() * 160 - 80, rand() * 540 - 180
}' >"$work/sites.csv"

# One run: wall seconds, processor seconds and peak KiB.
measure() {
  local jobs=$1
  /usr/bin/time -o "$work/time.txt" -f "%e %U %S %M" \
    "$kivron" --sites "$work/sites.csv" --format csv --jobs "$jobs" >/dev/null 2>"$work/err.txt"
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "sites_bench: kivron ended with status $status" >&2
    head -n 3 "$work/err.txt" >&2
  fi
  awk 'END { printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}

floor_only=${KIVRON_BENCH_FLOOR_ONLY:-}
if [ -z "$floor_only" ]; then
echo
echo "sites batch: $sites sites, --format csv, output to /dev/null"
echo "program: $kivron; $(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%6s %10s %10s %14s %10s %10s %12s\n' jobs "wall (s)" "cpu (s)" "sites/s" speed-up \
  "x linear" "peak RSS"
base=""
verdict_rate="" verdict_scale="" peak_max=0
for jobs in $jobs_list; do
  read -r wall cpu peak <<<"$(measure "$jobs")"
  rate=$(awk -v n="$sites" -v t="$wall" 'BEGIN { printf "%.0f", (t > 0 ? n / t : 0) }')
  [ -z "$base" ] && base=$wall
  speedup=$(awk -v b="$base" -v t="$wall" 'BEGIN { printf "%.2f", (t > 0 ? b / t : 0) }')
  share=$(awk -v s="$speedup" -v j="$jobs" 'BEGIN { printf "%.2f", s / j }')
  printf '%6s %10s %10s %14s %10s %10s %9s KiB\n' "$jobs" "$wall" "$cpu" "$rate" "$speedup" \
    "$share" "$peak"
  [ "$jobs" = 1 ] && verdict_rate=$rate
  [ "$jobs" = 8 ] && verdict_scale=$share
  [ "$peak" -gt "$peak_max" ] && peak_max=$peak
done
echo
verdict() { if [ "$1" = 1 ]; then echo met; else echo "NOT met"; fi; }
if [ -n "$verdict_rate" ]; then
  echo "one core >= 25,000 sites/s:       $(verdict "$((verdict_rate >= 25000))") ($verdict_rate)"
fi
if [ -n "$verdict_scale" ]; then
  echo "8 cores >= 0.8 x linear:          $(verdict "$(awk -v s="$verdict_scale" 'BEGIN { print (s >= 0.8) }')") ($verdict_scale)"
fi
echo "peak RSS < 64 MiB ($sites sites): $(verdict "$((peak_max < 65536))") ($peak_max KiB)"
fi

# One core against the floor, on the same sites (the header and the first 200,000 of the
# file), the two in turns so that a change of the machine's load weighs on both.
head -n 200001 "$work/sites.csv" >"$work/floor_sites.csv"
wall() { # COMMAND...: the wall seconds of one run, its output to /dev/null
  /usr/bin/time -o "$work/wall.txt" -f %e "$@" >/dev/null 2>"$work/err.txt" <"$work/floor_sites.csv"
  cat "$work/wall.txt"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
if [ -n "$floor" ]; then
  echo
  echo "against the floor: $(($(wc -l <"$work/floor_sites.csv") - 1)) sites, one core, $pairs pairs of runs for each format"
  printf '%6s %12s %12s %8s %8s %8s %8s\n' format "floor (s)" "kivron (s)" min median max goal
  for format in csv json text; do
    ratios=""
    floors="" kivrons=""
    for _ in $(seq "$pairs"); do
      f=$(wall "$floor" "$format")
      k=$(wall "$kivron" --sites "$work/floor_sites.csv" --format "$format" --jobs 1)
      floors="$floors $f" kivrons="$kivrons $k"
      ratios="$ratios $(awk -v k="$k" -v f="$f" 'BEGIN { printf "%.3f", (f > 0 ? k / f : 0) }')"
    done
    goal=1.25
    [ "$format" = text ] && goal=1.5
    read -r lo mid hi <<<"$(echo "$ratios" | tr ' ' '\n' | grep . | sort -n |
      awk '{ v[NR] = $1 } END { print v[1], v[int((NR + 1) / 2)], v[NR] }')"
    printf '%6s %12s %12s %8s %8s %8s %8s\n' "$format" "$(echo "$floors" | median)" \
      "$(echo "$kivrons" | median)" "$lo" "$mid" "$hi" \
      "$(awk -v m="$mid" -v g="$goal" 'BEGIN { print (m <= g ? "met" : "NOT met") }') ($goal)"
  done
fi

[ -n "$floor_only" ] && exit 0
# Memory whatever the catalogue and the workers: 359 satellites, the most a catalogue holds.
awk 'BEGIN { for (i = 1; i <= 359; ++i) printf "SATELLITE %d,%.1f\n", i, (i * 1.003) % 360 }' \
  >"$work/catalogue.csv"
echo
echo "memory: $sites sites, a catalogue of 359 satellites"
printf '%6s %6s %10s %12s\n' jobs format "wall (s)" "peak RSS"
wide_max=0
for jobs in "$(nproc)" 1024; do
  for format in csv text; do
    /usr/bin/time -o "$work/time.txt" -f "%e %M" "$kivron" --sites "$work/sites.csv" \
      --catalogue "$work/catalogue.csv" --format "$format" --jobs "$jobs" >/dev/null 2>"$work/err.txt"
    read -r wall peak <"$work/time.txt"
    printf '%6s %6s %10s %9s KiB\n' "$jobs" "$format" "$wall" "$peak"
    [ "$peak" -gt "$wide_max" ] && wide_max=$peak
  done
done
echo "peak RSS < 64 MiB (359 satellites): $(verdict "$((wide_max < 65536))") ($wide_max KiB)"
exit 0
