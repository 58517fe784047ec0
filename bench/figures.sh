#!/usr/bin/env bash
# Every speed figure of the project in one table, each measured here in one run of this
# script, with the number of runs it comes from:
#   batch floor       the dialogue's batch run (S / PARIS, TEXAS / 33.7 / 95.5 from a file,
#                     the listing to /dev/null) against a static C program that does nothing:
#                     the ratio of wall times of each pair of runs (bench/paired_wall.c, the
#                     two in strict turns), its lowest, median and highest; beside it the
#                     instructions (callgrind) and page faults of one run of each
#   single site       kivron --latitude 33.7 --longitude 95.5, in C and in C.UTF-8, the same
#   aids cost         the batch run with --aids --date 2026-12-24 against the one without:
#                     the ratio of each pair, and the milliseconds added (the medians' gap)
#   terminal bytes    what the dialogue sends to an 80 x 25 pty (bench/terminal_bench.py):
#                     the welcome page against its cheapest form, the listing's writes
#   sites per second  --sites over generated sites, --format csv, one worker (--jobs 1),
#                     output to /dev/null: the sites per second of each run
#   floor ratio       the sites batch against the floor of its own work (bench/sites_floor.cpp)
#                     for CSV, JSON and text, from bench/sites_bench.sh: the ratio of each pair
#   memory            peak resident memory of the sites batch on every core (--jobs all),
#                     with the built-in catalogue and with one of 359 satellites
#
# Usage: bench/figures.sh
# Environment:
#   KIVRON_BENCH_BUILD   build directory (default: build-bench in the project root)
#   KIVRON_BENCH_BINARY  measure this program instead of building one
#   KIVRON_BENCH_PAIRS   paired runs of each start-up figure (default 1000)
#   KIVRON_BENCH_SITES   sites in the generated sites file (default 200000)
#   KIVRON_BENCH_REPEATS runs of each sites figure (default 3)
# The script measures, it does not judge: it exits 0 whatever the figures, and 1 only when
# there is nothing to measure. A figure whose tool is missing reads "n/a".
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVRON_BENCH_BUILD:-$root/build-bench}
pairs=${KIVRON_BENCH_PAIRS:-1000}
sites=${KIVRON_BENCH_SITES:-200000}
repeats=${KIVRON_BENCH_REPEATS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/bench/program.sh"
bench_program figures || exit 1
[ -x "$kivron" ] || { echo "figures: no program at $kivron" >&2; exit 1; }

answers=$work/answers.txt
printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' >"$answers"
single=(--latitude 33.7 --longitude 95.5)
aids=(--aids --date 2026-12-24)

reference=/bin/true
printf 'int main(void) { return 0; }\n' >"$work/do_nothing.c"
cc -O2 -static -o "$work/do_nothing" "$work/do_nothing.c" 2>/dev/null && reference=$work/do_nothing
paired=""
cc -O2 -o "$work/paired_wall" "$root/bench/paired_wall.c" 2>/dev/null && paired=$work/paired_wall

# --- the measures ----------------------------------------------------------------------------
# "LOW MEDIAN HIGH A_MEDIAN_MS B_MEDIAN_MS" of the paired runs of A against B, each given as
# its words; the environment is the caller's.
pair() {  # pair A... -- B...
  if [ -z "$paired" ]; then
    echo "n/a n/a n/a n/a n/a"
    return
  fi
  local line
  line=$("$paired" "$pairs" "$answers" "$@" 2>/dev/null) || {
    echo "n/a n/a n/a n/a n/a"
    return
  }
  # A_MEAN A_MEDIAN B_MEAN B_MEDIAN RATIO_MEAN RATIO_MEDIAN RATIO_OF_MEDIANS LOW HIGH
  awk '{ printf "%.3f %.3f %.3f %.3f %.3f\n", $8, $6, $9, $2, $4 }' <<<"$line"
}

# Instructions of one run (callgrind), the answers on standard input.
instructions() {
  command -v valgrind >/dev/null || { echo n/a; return; }
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" <"$answers" >/dev/null \
    2>"$work/cg.log"
  local count
  count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log" | tail -n 1)
  echo "${count:-n/a}"
}

# Minor page faults of one run (GNU time).
faults() {
  /usr/bin/time -f %R true >/dev/null 2>&1 || { echo n/a; return; }
  /usr/bin/time -o "$work/time.txt" -f %R "$@" <"$answers" >/dev/null 2>/dev/null
  tail -n 1 "$work/time.txt"
}

# --- the table -------------------------------------------------------------------------------
rows=()
row() {  # row FIGURE VALUE LOW MEDIAN HIGH RUNS
  rows+=("$(printf '%-26s %-34s %7s %7s %7s %6s' "$@")")
}

start_row() {  # start_row NAME ENV -- COMMAND...: a start-up against the do-nothing program
  local name=$1 locale=${2#LANG=}
  shift 3
  local low median high ir dn_ir pf dn_pf
  read -r low median high _ _ <<<"$(LC_ALL='' LANG=$locale pair "$@" -- "$reference")"
  ir=$(LC_ALL='' LANG=$locale instructions "$@")
  dn_ir=$(instructions "$reference")
  pf=$(LC_ALL='' LANG=$locale faults "$@")
  dn_pf=$(faults "$reference")
  row "$name" "$ir instr, $pf faults ($dn_ir, $dn_pf)" "$low" "$median" "$high" "$pairs"
}

echo "measuring (program $kivron; $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg))" >&2

start_row "batch floor (C.UTF-8)" LANG=C.UTF-8 -- "$kivron"
start_row "single site (C)" LANG=C -- "$kivron" "${single[@]}"
start_row "single site (C.UTF-8)" LANG=C.UTF-8 -- "$kivron" "${single[@]}"

read -r low median high with without <<<"$(pair "$kivron" "${aids[@]}" -- "$kivron")"
added=$(awk -v a="$with" -v b="$without" 'BEGIN { if (a == "n/a") print "n/a"; else printf "%.2f ms added", a - b }')
row "aids cost (x no aids)" "$added" "$low" "$median" "$high" "$pairs"

if command -v strace >/dev/null && command -v python3 >/dev/null; then
  python3 "$root/bench/terminal_bench.py" "$kivron" >"$work/terminal.txt" 2>/dev/null
  welcome=$(sed -n 's/^  welcome page *\([0-9]*\) bytes *\([0-9]*\) writes *(\([0-9.]*\) x.* \([0-9]*\) bytes)/\1 \2 \3 \4/p' \
    "$work/terminal.txt")
  listing=$(sed -n 's/^  listing *\([0-9]*\) bytes *\([0-9]*\) writes.*/\1 \2/p' "$work/terminal.txt")
  read -r bytes writes ratio cheapest <<<"${welcome:-n/a n/a n/a n/a}"
  row "terminal: welcome page" "$bytes bytes, $writes writes (of $cheapest)" "$ratio" "$ratio" "$ratio" 1
  read -r bytes writes <<<"${listing:-n/a n/a}"
  row "terminal: listing" "$bytes bytes in $writes writes" - - - 1
else
  row "terminal bytes" "n/a (needs strace, python3)" - - - 0
fi

# The sites, all over the map; the same file for every run.
awk -v n="$sites" 'BEGIN {
  srand(12)
  print "place,latitude,longitude"
  for (i = 1; i <= n; ++i)
    printf "\"SITE %d, REGION\",%.2f,%.2f\n", i, rand() * 160 - 80, rand() * 540 - 180
}' >"$work/sites.csv"
# A catalogue of 359 satellites, every half degree round the arc.
awk 'BEGIN { print "label,longitude"; for (i = 0; i < 359; ++i) printf "SAT %d,%.1f\n", i, i * 1.0 + 0.5 }' \
  >"$work/catalogue.csv"

# "LOW MEDIAN HIGH" of a list of numbers.
spread() {
  sort -g | awk '{ v[++n] = $1 } END {
    if (n == 0) { print "n/a n/a n/a"; exit }
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf "%s %s %s\n", v[1], m, v[n] }'
}
# Wall seconds and peak KiB of one sites run with the given options.
sites_run() {
  /usr/bin/time -o "$work/time.txt" -f "%e %M" "$kivron" --sites "$work/sites.csv" --format csv \
    "$@" >/dev/null 2>/dev/null
  tail -n 1 "$work/time.txt"
}
if /usr/bin/time -f %M true >/dev/null 2>&1; then
  : >"$work/rates.txt"
  : >"$work/peaks.txt"
  : >"$work/peaks359.txt"
  for ((i = 0; i < repeats; ++i)); do
    read -r wall _ <<<"$(sites_run --jobs 1)"
    awk -v n="$sites" -v t="$wall" 'BEGIN { printf "%.0f\n", (t > 0 ? n / t : 0) }' >>"$work/rates.txt"
    read -r _ peak <<<"$(sites_run)"
    echo "$peak" >>"$work/peaks.txt"
    read -r _ peak <<<"$(sites_run --catalogue "$work/catalogue.csv")"
    echo "$peak" >>"$work/peaks359.txt"
  done
  read -r low median high <<<"$(spread <"$work/rates.txt")"
  row "sites per second (1 core)" "$median sites/s ($sites sites, csv)" "$low" "$median" "$high" "$repeats"
  read -r low median high <<<"$(spread <"$work/peaks.txt")"
  row "memory, built-in (KiB)" "peak RSS, --jobs $(nproc)" "$low" "$median" "$high" "$repeats"
  read -r low median high <<<"$(spread <"$work/peaks359.txt")"
  row "memory, 359 sats (KiB)" "peak RSS, --jobs $(nproc)" "$low" "$median" "$high" "$repeats"
else
  row "sites per second, memory" "n/a (needs GNU time)" - - - 0
fi

# kivron against the floor of its own work (bench/sites_floor.cpp), from bench/sites_bench.sh.
floor_sites=$((sites < 200000 ? sites : 200000))
floor_output=$(KIVRON_BENCH_BINARY=$kivron KIVRON_BENCH_BUILD=$build KIVRON_BENCH_SITES=$floor_sites \
  KIVRON_BENCH_FLOOR_ONLY=1 KIVRON_BENCH_PAIRS=$repeats "$root/bench/sites_bench.sh" 2>&1)
floor_rows=$(printf '%s\n' "$floor_output" | awk '$1 == "csv" || $1 == "json" || $1 == "text"')
if [ -n "$floor_rows" ]; then
  while read -r format _ _ lo mid hi _; do
    row "floor ratio, $format" "kivron --sites / sites_floor" "$lo" "$mid" "$hi" "$repeats"
  done <<<"$floor_rows"
else
  row "floor ratio (sites)" "n/a (the floor program did not build)" - - - 0
fi

echo
echo "kivron's speed figures: $kivron on $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ratios: kivron's wall time over the other's, per pair of runs; (x, y): the do-nothing program's"
printf '%-26s %-34s %7s %7s %7s %6s\n' figure value low median high runs
printf '%s\n' "${rows[@]}"
echo
echo "the runs measured (answers: S / PARIS, TEXAS / 33.7 / 95.5 on standard input):"
echo "  batch floor    LANG=C.UTF-8 kivron < answers   against a static C main returning 0"
echo "  single site    LANG=C|C.UTF-8 kivron ${single[*]}   against the same"
echo "  aids cost      kivron ${aids[*]} < answers   against kivron < answers"
echo "  terminal       bench/terminal_bench.py kivron (80 x 25 pty, TERM=xterm-256color, C.UTF-8)"
echo "  sites/s        kivron --sites SITES --format csv --jobs 1 > /dev/null ($sites sites)"
echo "  memory         kivron --sites SITES --format csv [--catalogue 359 SATELLITES] > /dev/null"
echo "  floor ratio    kivron --sites SITES --format F --jobs 1 against bench/sites_floor F ($floor_sites sites)"
exit 0
