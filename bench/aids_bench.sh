#!/usr/bin/env bash
# What --aids adds to a batch run of the built-in catalogue: the answers S, PARIS, TEXAS, 33.7
# and 95.5 from a file, the output to /dev/null, once without the aids and once with
# --aids --date 2026-12-24 (46 listed satellites). Wall time by hyperfine (the two commands
# taking turns in blocks), instructions by callgrind where valgrind is installed. The goal:
# --aids adds at most 20 ms. The script measures, it does not judge: it exits 0 whatever the
# figures, 1 only when there is nothing to measure.
#
# Usage: bench/aids_bench.sh
# Environment:
#   KIVRON_BENCH_BUILD   build directory (default: build-bench in the project root)
#   KIVRON_BENCH_RUNS    hyperfine runs per command (default 100)
#   KIVRON_BENCH_BINARY  measure this program instead of building one
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVRON_BENCH_BUILD:-$root/build-bench}
runs=${KIVRON_BENCH_RUNS:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/bench/program.sh"
bench_program aids_bench || exit 1
[ -x "$kivron" ] || { echo "aids_bench: no program at $kivron" >&2; exit 1; }

input=$work/answers.txt
printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' >"$input"
# A real run each way: a program that fails at once would look fast.
"$kivron" --aids --date 2026-12-24 <"$input" >"$work/aids.txt" 2>&1
grep -q '^AURORA 1 ' "$work/aids.txt" || echo "aids_bench: warning: the aids are incomplete" >&2

echo "batch run: S / PARIS, TEXAS / 33.7 / 95.5, output to /dev/null"
if command -v valgrind >/dev/null; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" <"$input" >/dev/null \
      2>"$work/cg.log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log" | tail -n 1
  }
  plain_ir=$(count "$kivron")
  aids_ir=$(count "$kivron" --aids --date 2026-12-24)
  echo "instructions: without --aids $plain_ir, with --aids $aids_ir"
fi
if command -v hyperfine >/dev/null; then
  blocks=5
  per_block=$(((runs + blocks - 1) / blocks))
  commands=()
  for ((i = 0; i < blocks; ++i)); do
    commands+=("'$kivron' < '$input' > /dev/null"
      "'$kivron' --aids --date 2026-12-24 < '$input' > /dev/null")
  done
  hyperfine --style none --warmup 5 --runs "$per_block" --export-csv "$work/h.csv" \
    "${commands[@]}" >/dev/null 2>&1
  # Mean of the blocks' means for each command (odd CSV rows without, even rows with).
  awk -F, 'NR > 1 { which = (NR - 2) % 2; sum[which] += $(NF - 6); n[which]++ }
    END {
      plain = sum[0] / n[0] * 1000; aids = sum[1] / n[1] * 1000
      printf "wall time (mean): without --aids %.2f ms, with --aids %.2f ms, added %.2f ms\n",
        plain, aids, aids - plain
      printf "--aids adds at most 20 ms: %s\n", (aids - plain <= 20) ? "met" : "NOT met"
    }' "$work/h.csv"
else
  echo "hyperfine not found (scripts/install-deps installs it): no wall time"
fi
exit 0
