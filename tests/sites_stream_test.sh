#!/usr/bin/env bash
# The sites batch as a stream meets its surroundings: a producer that pauses, a signal in the
# middle of the output, and a process that cannot have all the threads it asks for.
# Usage: sites_stream_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"

awk 'BEGIN { srand(5); for (i = 1; i <= 20000; ++i)
  printf "\"SITE %d, REGION\",%.2f,%.2f\n", i, rand() * 160 - 80, rand() * 540 - 180 }' \
  > "$work/sites.csv"

# --- a producer that pauses -------------------------------------------------------------
# The first site is written while the producer waits (up to 20 s) before its second line.
for format in json csv text; do
  rm -f "$work/paused.out"
  {
    printf '"A, B",1,2\n'
    for _ in $(seq 200); do
      grep -q 'A' "$work/paused.out" 2>/dev/null && break
      sleep 0.1
    done
    if grep -q 'A' "$work/paused.out" 2>/dev/null; then echo seen > "$work/seen"; else echo unseen > "$work/seen"; fi
    printf '"C, D",3,4\n'
  } | "$kivron" --sites - --format "$format" > "$work/paused.out"
  check "paused $format status" 0 $?
  check "paused $format: the first site written during the pause" seen "$(cat "$work/seen")"
  printf '"A, B",1,2\n"C, D",3,4\n' | "$kivron" --sites - --format "$format" > "$work/whole.out"
  cmp -s "$work/paused.out" "$work/whole.out" || fail "paused $format: not the output of the whole input"
done
# A sites file read as `tail -f` reads one: a few lines, then the file stays open.
printf '"A, B",1,2\n"C, D",3,4\n' > "$work/growing.csv"
timeout 20 tail -f "$work/growing.csv" | "$kivron" --sites - --format csv > "$work/tail.out" &
for _ in $(seq 200); do
  [ "$(grep -c '' "$work/tail.out")" -ge 3 ] && break
  sleep 0.1
done
check "tail -f: rows while the input stays open" yes \
  "$(if grep -q '^C,D,' "$work/tail.out"; then echo yes; else echo no; fi)"
kill %1 2> /dev/null
wait 2> /dev/null

# --- a signal in the middle of the output -----------------------------------------------
# The reader waits a second before it reads, so the program is blocked in the middle of a
# write when the signal comes; what was written must be a whole number of records, and the
# program ends by the signal.
for format in json csv text; do
  "$kivron" --sites "$work/sites.csv" --format "$format" --jobs 4 > "$work/full.$format"
  for signal in TERM INT HUP; do
    rm -f "$work/fifo"
    mkfifo "$work/fifo"
    (sleep 1; cat) < "$work/fifo" > "$work/cut.out" &
    reader=$!
    # A background command of a script starts with SIGINT ignored; the run is given it back.
    env --default-signal=INT "$kivron" --sites "$work/sites.csv" --format "$format" --jobs 4 \
      > "$work/fifo" &
    program=$!
    sleep 0.3
    kill -"$signal" "$program"
    wait "$program" 2> /dev/null
    status=$?
    wait "$reader"
    check "$format SIG$signal status" "$((128 + $(kill -l "$signal")))" "$status"
    check "$format SIG$signal: ends on a whole record" whole "$(python3 - "$format" \
      "$work/cut.out" "$work/full.$format" <<'PY'
import sys
form, cut, full = sys.argv[1], open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
if not cut or len(cut) >= len(full):
    print('not cut: %d of %d bytes' % (len(cut), len(full)))
elif full[:len(cut)] != cut:
    print('not the start of the whole output')
elif form == 'text' and not full[len(cut):].startswith(b'\f\n'):
    print('ends inside a listing: %r' % cut[-40:])
elif form == 'csv' and not cut.endswith(b'\r\n'):
    print('ends inside a row: %r' % cut[-40:])
elif form == 'json' and not cut.endswith(b'}\n'):
    print('ends inside an object: %r' % cut[-40:])
else:
    print('whole')
PY
)"
  done
done

# --- threads that cannot be made --------------------------------------------------------
# Under an address-space limit the workers' stacks (8 MiB each) do not all fit: the run goes
# on with the threads it could make, or in the main thread alone, and writes every site.
# Under a tighter one memory itself runs out: one message and status 1, never an abort.
head -n 3000 "$work/sites.csv" > "$work/some.csv"
"$kivron" --sites "$work/some.csv" --format csv --jobs 1 > "$work/some.expected"
if (ulimit -v 100000 && "$kivron" --version) > /dev/null 2>&1; then
  for limit in 100000 60000; do
    (ulimit -v "$limit" && "$kivron" --sites "$work/some.csv" --format csv --jobs 16) \
      > "$work/some.out" 2> "$work/some.err"
    check "ulimit -v $limit status" 0 $?
    check "ulimit -v $limit messages" "" "$(head -c 300 "$work/some.err")"
    cmp -s "$work/some.out" "$work/some.expected" || fail "ulimit -v $limit: the output differs"
  done
  (ulimit -v 25000 && "$kivron" --sites "$work/some.csv" --format csv --jobs 16) \
    > "$work/some.out" 2> "$work/some.err"
  status=$?
  if [ "$status" -eq 0 ]; then
    cmp -s "$work/some.out" "$work/some.expected" || fail "ulimit -v 25000: the output differs"
  else
    check "ulimit -v 25000: status, and its one message" "1 kivron: out of memory" \
      "$status $(head -c 300 "$work/some.err")"
  fi
else
  echo "skipped: the program cannot start under ulimit -v (a sanitizer build)"
fi

finish
