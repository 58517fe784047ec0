#!/usr/bin/env bash
# Measures one whole batch run of kivron against a program that does nothing (a C main that
# returns 0, linked statically like kivron, so that both pay the same start-up; /bin/true
# when no static C library is installed): the answers S, PARIS, TEXAS, 33.7 and 95.5 come
# from a file, the listing goes to /dev/null. Three figures for each program:
#   instructions  valgrind --tool=callgrind, every instruction of the process from its first
#                 (the dynamic linker, if any, and everything before main) to exit
#   wall time     hyperfine, mean, standard deviation and median over many runs after a
#                 warm-up, the two programs taking turns in blocks; the ratio of each
#                 kivron block to the do-nothing block beside it is one paired ratio
#   paired runs   bench/paired_wall.c: the two programs in strict turns, each started by
#                 fork and exec with no shell, one ratio of wall times for each pair of runs
#   max RSS       peak resident memory, and the page faults of the run (each page of the
#                 program or of its memory touched first), from GNU time (or getrusage in
#                 a tiny helper)
# and whether the goals hold: at most 250,000 instructions, within 1.10 times the wall time
# of the do-nothing program (the median of the ratios of the paired runs, or the mean of
# hyperfine's paired blocks when there is no C compiler), under 4 MiB resident.
#
# Usage: bench/run_bench.sh
# Environment:
#   KIVRON_BENCH_BUILD  build directory (default: build-bench in the project root)
#   KIVRON_BENCH_RUNS   hyperfine runs per program (default 300)
#   KIVRON_BENCH_PAIRS  paired runs of each program (default 2000)
#   KIVRON_BENCH_BINARY measure this program instead of building one
#
# The program is built as CMake builds it by default (RelWithDebInfo), target kivron only.
# The script exits 0 whatever the figures: it measures, it does not judge. It exits 1 only
# when it has nothing to measure (the build failed).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVRON_BENCH_BUILD:-$root/build-bench}
runs=${KIVRON_BENCH_RUNS:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the program -----------------------------------------------------------------------------
. "$root/bench/program.sh"
bench_program run_bench || exit 1
if [ ! -x "$kivron" ]; then
  echo "run_bench: no program at $kivron" >&2
  exit 1
fi

# The do-nothing program to measure against.
reference=/bin/true
printf 'int main(void) { return 0; }\n' >"$work/do_nothing.c"
if cc -O2 -static -o "$work/do_nothing" "$work/do_nothing.c" 2>/dev/null; then
  reference=$work/do_nothing
else
  echo "run_bench: no static C library, measuring against /bin/true" >&2
fi

input=$work/answers.txt
printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' >"$input"

# The run must be a real one: a program that fails at once would look fast.
"$kivron" <"$input" >"$work/listing.txt" 2>"$work/stderr.txt"
status=$?
if [ "$status" -ne 0 ]; then
  echo "run_bench: warning: kivron ended with status $status on the batch answers" >&2
  cat "$work/stderr.txt" >&2
fi
if ! grep -q 'AURORA 1' "$work/listing.txt"; then
  echo "run_bench: warning: the listing is incomplete" >&2
fi

# --- instructions ----------------------------------------------------------------------------
# The whole process: callgrind starts counting at the first instruction of the dynamic linker.
instructions() {
  local log=$work/callgrind.log
  if ! command -v valgrind >/dev/null; then
    echo "n/a"
    return
  fi
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" \
    <"$input" >/dev/null 2>"$log"
  local count
  count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ -z "$count" ]; then
    # Valgrind 3.19 gives up on some debug information (clang's DWARF 5 in a static program).
    echo "run_bench: callgrind failed on $1:" >&2
    tail -n 3 "$log" >&2
    count=n/a
  fi
  echo "$count"
}

# --- wall time -------------------------------------------------------------------------------
# hyperfine 1.16 and later feed standard input from a file themselves (--input), so no shell
# runs at all. Older ones (Debian 12 has 1.15) run each command through sh -c with the
# redirections and subtract the time of starting that shell, which they measure first.
# The two programs take turns in ten blocks each (kivron, do-nothing, kivron, ...): hyperfine
# runs one command's runs back to back, and a machine whose load drifts would otherwise
# favour whichever program came second.
blocks=10
hyperfine_csv=$work/hyperfine.csv
wall_times() {
  if ! command -v hyperfine >/dev/null; then
    return 1
  fi
  local per_block=$(((runs + blocks - 1) / blocks))
  local commands=() i
  if hyperfine --help 2>/dev/null | grep -q -- '--input'; then
    for ((i = 0; i < blocks; ++i)); do commands+=("$kivron" "$reference"); done
    hyperfine --style none --warmup 10 --runs "$per_block" -N --input "$input" \
      --export-csv "$hyperfine_csv" "${commands[@]}" >/dev/null 2>&1
  else
    for ((i = 0; i < blocks; ++i)); do
      commands+=("'$kivron' < '$input' > /dev/null" "'$reference' < '$input' > /dev/null")
    done
    hyperfine --style none --warmup 10 --runs "$per_block" --export-csv "$hyperfine_csv" \
      "${commands[@]}" >/dev/null 2>&1
  fi
}

# Mean, standard deviation and median in milliseconds of program $1 (1 kivron, 2 do-nothing)
# over its blocks. The blocks have equal runs, so the mean is the mean of their means and the
# variance comes from each block's variance and mean; the median is the median of the blocks'
# medians (the CSV has no single times). The columns are command,mean,stddev,median,user,
# system,min,max; counting from the end keeps a comma in a command name harmless.
wall_of() {
  awk -F, -v which="$1" 'NR > 1 && (NR - 2) % 2 == which - 1 {
    m = $(NF - 6); sd = $(NF - 5); n++
    sum += m; squares += sd * sd + m * m; medians[n] = $(NF - 4)
  }
  END {
    mean = sum / n; variance = squares / n - mean * mean
    if (variance < 0) variance = 0
    for (i = 2; i <= n; ++i)  # insertion sort of a handful of medians
      for (j = i; j > 1 && medians[j - 1] > medians[j]; --j) {
        t = medians[j]; medians[j] = medians[j - 1]; medians[j - 1] = t
      }
    median = n % 2 ? medians[(n + 1) / 2] : (medians[n / 2] + medians[n / 2 + 1]) / 2
    printf "%.3f %.3f %.3f\n", mean * 1000, sqrt(variance) * 1000, median * 1000
  }' "$hyperfine_csv"
}

# The paired ratios: each kivron block's mean over the mean of the do-nothing block run right
# after it. Prints their mean, their median, the lowest and the highest. A block timed as
# zero (hyperfine on an overloaded machine) gives no ratio.
paired_ratios() {
  awk -F, 'NR > 1 {
    m = $(NF - 6)
    if ((NR - 2) % 2 == 0) k = m; else if (m > 0 && k > 0) { n++; r[n] = k / m }
  }
  END {
    if (n == 0) { print "n/a n/a n/a n/a"; exit }
    for (i = 1; i <= n; ++i) sum += r[i]
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    median = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
    printf "%.3f %.3f %.3f %.3f\n", sum / n, median, r[1], r[n]
  }' "$hyperfine_csv"
}

# --- paired runs -----------------------------------------------------------------------------
# Hyperfine before 1.16 feeds standard input only through a shell and subtracts the shell's own
# start-up, which on a busy machine leaves nothing (or less than nothing) of a run this short.
# bench/paired_wall.c starts each run itself, in strict turns, and prints the mean and median
# of each program in milliseconds, the mean and median of the ratios of the pairs, and the
# ratio of the medians.
pairs=${KIVRON_BENCH_PAIRS:-2000}
paired_runs() {
  cc -O2 -o "$work/paired_wall" "$root/bench/paired_wall.c" 2>/dev/null || return 1
  "$work/paired_wall" "$pairs" "$input" "$kivron" "$reference"
}

# --- peak resident memory and page faults -----------------------------------------------------
# GNU time's %M is the peak resident set size in KiB, %R the minor page faults. Without it, a
# few lines of C ask getrusage for the child's. Prints "RSS FAULTS".
memory_figures() {
  if /usr/bin/time -f %M true >/dev/null 2>&1; then
    /usr/bin/time -o "$work/time.txt" -f '%M %R' "$1" <"$input" >/dev/null 2>/dev/null
    tail -n 1 "$work/time.txt"
    return
  fi
  if [ ! -x "$work/peak_rss" ]; then
    cat >"$work/peak_rss.c" <<'EOF'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t child = fork();
  if (child == 0) { execv(argv[1], argv + 1); _exit(127); }
  int status;
  waitpid(child, &status, 0);
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  fprintf(stderr, "%ld %ld\n", usage.ru_maxrss, usage.ru_minflt);
  return 0;
}
EOF
    cc -O1 -o "$work/peak_rss" "$work/peak_rss.c" 2>/dev/null || {
      echo "n/a n/a"
      return
    }
  fi
  "$work/peak_rss" "$1" <"$input" 2>&1 >/dev/null | tail -n 1
}

# --- the table -------------------------------------------------------------------------------
kivron_ir=$(instructions "$kivron")
ref_ir=$(instructions "$reference")
read -r kivron_rss kivron_faults <<<"$(memory_figures "$kivron")"
read -r ref_rss ref_faults <<<"$(memory_figures "$reference")"
if wall_times && [ -s "$hyperfine_csv" ]; then
  read -r kivron_mean kivron_sd kivron_median <<<"$(wall_of 1)"
  read -r ref_mean ref_sd ref_median <<<"$(wall_of 2)"
  read -r ratio_mean ratio_median ratio_low ratio_high <<<"$(paired_ratios)"
else
  kivron_mean=n/a kivron_sd=n/a kivron_median=n/a ref_mean=n/a ref_sd=n/a ref_median=n/a
  ratio_mean=n/a
fi
if paired=$(paired_runs); then
  read -r pair_kivron_mean pair_kivron_median pair_ref_mean pair_ref_median pair_mean \
    pair_median pair_of_medians _ _ <<<"$paired"
else
  pair_mean=n/a pair_median=n/a
fi

echo
echo "batch run: S / PARIS, TEXAS / 33.7 / 95.5 from a file, listing to /dev/null"
linking() {
  file -b "$1" 2>/dev/null | grep -o -E '(statically|dynamically) linked|static-pie linked'
}
echo "program:    $kivron ($(linking "$kivron"))"
echo "do-nothing: $reference ($(linking "$reference"))"
printf '%-10s %13s %22s %12s %12s %12s\n' "" "instructions" "wall mean ± sd (ms)" \
  "median (ms)" "max RSS" "page faults"
printf '%-10s %13s %22s %12s %12s %12s\n' kivron "$kivron_ir" "$kivron_mean ± $kivron_sd" \
  "$kivron_median" "$kivron_rss KiB" "$kivron_faults"
printf '%-10s %13s %22s %12s %12s %12s\n' do-nothing "$ref_ir" "$ref_mean ± $ref_sd" \
  "$ref_median" "$ref_rss KiB" "$ref_faults"
if [ "$pair_median" != n/a ]; then
  printf '%-10s %13s %22s %12s\n' "paired" "runs" "wall mean (ms)" "median (ms)"
  printf '%-10s %13s %22s %12s\n' kivron "$pairs" "$pair_kivron_mean" "$pair_kivron_median"
  printf '%-10s %13s %22s %12s\n' do-nothing "$pairs" "$pair_ref_mean" "$pair_ref_median"
fi
echo

verdict() { if [ "$1" = 1 ]; then echo met; else echo "NOT met"; fi; }
is_number() { [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]]; }
if is_number "$kivron_ir"; then
  echo "instructions <= 250,000:          $(verdict "$((kivron_ir <= 250000))")"
fi
if is_number "$pair_median"; then
  # The verdict goes by the median of the ratios of the paired runs: a run that the machine
  # holds up for a moment gives one wild ratio, which moves the mean and not the median. The
  # mean beside it says how busy the machine was.
  within=$(awk -v r="$pair_median" 'BEGIN { print (r <= 1.10) }')
  echo "wall time <= 1.10 x do-nothing:   $(verdict "$within")" \
    "(paired runs: median ratio $pair_median, mean ratio $pair_mean," \
    "ratio of the medians $pair_of_medians)"
  if is_number "$ratio_mean"; then
    echo "                                  (hyperfine's paired blocks: mean $ratio_mean," \
      "median $ratio_median, from $ratio_low to $ratio_high)"
  fi
elif is_number "$ratio_mean"; then
  # The verdict goes by the mean of the paired ratios; their spread says how much of it is
  # noise from a busy machine.
  within=$(awk -v r="$ratio_mean" 'BEGIN { print (r <= 1.10) }')
  echo "wall time <= 1.10 x do-nothing:   $(verdict "$within")" \
    "(paired ratios over $blocks blocks: mean $ratio_mean, median $ratio_median," \
    "from $ratio_low to $ratio_high)"
fi
if is_number "$kivron_rss"; then
  echo "max RSS < 4 MiB:                  $(verdict "$((kivron_rss < 4096))")"
fi
exit 0
