#!/usr/bin/env bash
# The program as a batch user meets it: answers from a file or a pipe, output redirected,
# the printer a real file, FIFO, device or spooler. Usage: batch_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"

paris=$'S\nPARIS, TEXAS\n33.7\n95.5\n'
paris_printer=$'P\nPARIS, TEXAS\n33.7\n95.5\n'

# Answers with LF and with CR LF line ends give the same listing, byte for byte.
printf '%s' "$paris" > "$work/lf.txt"
printf '%s' "$paris" | sed 's/$/\r/' > "$work/crlf.txt"
"$kivron" < "$work/lf.txt" > "$work/lf.out"; check "LF status" 0 $?
"$kivron" < "$work/crlf.txt" > "$work/crlf.out"; check "CR LF status" 0 $?
cmp -s "$work/lf.out" "$golden/paris_texas_screen.txt" || fail "LF listing differs from the golden listing"
cmp -s "$work/crlf.out" "$golden/paris_texas_screen.txt" || fail "CR LF listing differs"
# The same from a pipe.
printf '%s' "$paris" | "$kivron" | cmp -s - "$golden/paris_texas_screen.txt" || fail "piped listing differs"

# The printer: a file named by KIVRON_PRINTER is appended to, never truncated.
printf 'earlier listing\n' > "$work/printer.txt"
KIVRON_PRINTER=$work/printer.txt "$kivron" < <(printf '%s' "$paris_printer") > "$work/screen.out"
check "printer status" 0 $?
{ printf 'earlier listing\n'; cat "$golden/paris_texas_printer.bin"; } > "$work/expected.bin"
cmp -s "$work/printer.txt" "$work/expected.bin" || fail "printer bytes differ from the golden bytes"
# A new file is created when the setting names it.
KIVRON_PRINTER=$work/new.txt "$kivron" < <(printf '%s' "$paris_printer") > /dev/null
cmp -s "$work/new.txt" "$golden/paris_texas_printer.bin" || fail "new printer file differs"
# The screen answer opens nothing.
KIVRON_PRINTER=$work/untouched.txt "$kivron" < "$work/lf.txt" > /dev/null
[ ! -e "$work/untouched.txt" ] && pass || fail "the screen answer created the printer file"

# Input that ends before an answer is complete.
printf 'S\nPARIS, TEXAS\n33' | "$kivron" > "$work/eof.out"; check "input past end status" 1 $?
check "input past end report" "? |Input past end of file in module KIVRON   at address 1F3A:0052|" \
  "$(tail -n 2 "$work/eof.out" | tr '\n' '|')"

# A last line without its line end is still an answer, as if Enter followed it; a file that
# ends after a line end, with nothing on the line being read, meets the end of the input.
printf 'S\nPARIS, TEXAS\n33.7\n95.5' | "$kivron" > "$work/unfinished.out"
check "no last line end status" 0 $?
cmp -s "$work/unfinished.out" "$golden/paris_texas_screen.txt" || fail "no last line end: listing differs"
printf 'S\r\nPARIS, TEXAS\r\n33.7\r\n95.5' | "$kivron" > "$work/unfinished-crlf.out"
cmp -s "$work/unfinished-crlf.out" "$golden/paris_texas_screen.txt" || fail "CR LF, no last line end: listing differs"
KIVRON_PRINTER=$work/unfinished.prn "$kivron" < <(printf 'P\nPARIS, TEXAS\n33.7\n95.5') > /dev/null
cmp -s "$work/unfinished.prn" "$golden/paris_texas_printer.bin" || fail "no last line end: printer bytes differ"
printf 'S\nPARIS, TEXAS\n33.7\n' | "$kivron" > "$work/empty-last.out"; check "empty last line status" 1 $?
check "empty last line report" "ENTER ANTENNA LONGITUDE|? |Input past end of file in module KIVRON   at address 1F3A:0052|" \
  "$(tail -n 3 "$work/empty-last.out" | tr '\n' '|')"

# Latitudes followed by S, longitudes followed by E and a blank between two digits bring their
# page back; the run then goes on with 40 and 76.5. N, W and blanks around the number are read
# as ever, and a place name keeps its blanks between digits.
site_answers() {  # site_answers ANSWERS: how often each site question was asked, and the values line
  printf '%b' "$1" | "$kivron" > "$work/site.out"
  echo "$? $(grep -c '^ENTER ANTENNA LATITUDE$' "$work/site.out")" \
    "$(grep -c '^ENTER ANTENNA LONGITUDE$' "$work/site.out")" \
    "$(grep -A1 ' LATITUDE    LONGITUDE $' "$work/site.out" | tail -n 1 | tr -s ' ')"
}
for answer in 40S -40S 40s '76 30' '7 6'; do
  check "latitude [$answer]" "0 2 1  40 76.5 " "$(site_answers "S\nA,B\n$answer\n40\n76.5\n")"
done
for answer in 76.5E 76.5e '76 30' '7 6'; do
  check "longitude [$answer]" "0 1 2  40 76.5 " "$(site_answers "S\nA,B\n40\n$answer\n76.5\n")"
done
check "latitude [40N]" "0 1 1  40 76.5 " "$(site_answers 'S\nA,B\n40N\n76.5\n')"
check "longitude [76.5W]" "0 1 1  40 76.5 " "$(site_answers 'S\nA,B\n40\n76.5W\n')"
check "longitude [ 76.5 ]" "0 1 1  40 76.5 " "$(site_answers 'S\nA,B\n40\n 76.5 \n')"
printf 'S\n1 000 OAKS, CA\n40\n76.5\n' | "$kivron" > "$work/place.out"
check "place [1 000 OAKS, CA]" "1 000 OAKS, CA                 LATITUDE    LONGITUDE " \
  "$(grep ' LATITUDE    LONGITUDE $' "$work/place.out")"

# A byte 3 in the input is the break key: "*Break*" and no line end after it.
printf 'S\nPARIS, TEXAS\n45\003' | "$kivron" > "$work/break.out"; check "break status" 130 $?
check "break report" "? *Break*" "$(tail -n 1 "$work/break.out")"
check "no line end after the break" "*" "$(tail -c 1 "$work/break.out")"

# Numbers that cannot be taken.
report() {  # report ANSWERS: the last line of the run's output, and its status
  printf '%b' "$1" | "$kivron" > "$work/r.out"
  echo "$? $(tail -n 1 "$work/r.out")"
}
check "1E400" "1 Overflow in module KIVRON   at address 1F3A:0128" "$(report 'S\nA,B\n1E400\n')"
check "1E39" "1 Overflow in module KIVRON   at address 1F3A:0134" "$(report 'S\nA,B\n1E39\n')"
check "45.5%" "1 Type mismatch in module KIVRON   at address 1F3A:0128" "$(report 'S\nA,B\n45.5%\n')"

# Printer faults, with real devices and files.
printer_report() {  # printer_report SETTING: status and last line of the run
  KIVRON_PRINTER=$1 "$kivron" < <(printf '%s' "$paris_printer") > "$work/p.out" 2>&1
  echo "$? $(tail -n 1 "$work/p.out")"
}
check "/dev/full" "1 Out of paper in module KIVRON   at address 1F3A:0F1E" "$(printer_report /dev/full)"
check "missing folder" "1 Device unavailable in module KIVRON   at address 1F3A:0F1E" \
  "$(printer_report "$work/no/such/folder/printer")"
mkfifo "$work/fifo"
check "FIFO nobody reads" "1 Device unavailable in module KIVRON   at address 1F3A:0F1E" \
  "$(printer_report "$work/fifo")"
check "directory" "1 Device unavailable in module KIVRON   at address 1F3A:0F1E" \
  "$(printer_report "$work")"
check "spooler that fails" "1 Device I/O error in module KIVRON   at address 1F3A:0F62" \
  "$(printer_report '|cat > /dev/null; exit 3')"
check "spooler" "0 " "$(printer_report "|cat > $work/spooled.bin" | cut -c1-2)"
cmp -s "$work/spooled.bin" "$golden/paris_texas_printer.bin" || fail "spooled bytes differ"
check "spooler not found" "1 sh: 1: kivron-no-such-spooler: not found" \
  "$(printer_report '|kivron-no-such-spooler -o raw')"
# What a spooler says comes after the run's own output, on standard error.
KIVRON_PRINTER='|cat > /dev/null; echo request id is lp-7' "$kivron" \
  < <(printf '%s' "$paris_printer") > "$work/spool.out" 2> "$work/spool.err"
check "spooler message" "request id is lp-7" "$(cat "$work/spool.err")"
grep -q "request id" "$work/spool.out" && fail "spooler message in the listing output" || pass
# A file-size limit: the printer file and standard output fail like a full disk would. At
# 3 KiB the questions (1.7 KB) still fit; the printed listing (3.9 KB) does not.
check "printer past the size limit" "1 Device I/O error in module KIVRON   at address 1F3A:0F1E" \
  "$(ulimit -f 3; printer_report "$work/limited.prn")"
(ulimit -f 1; "$kivron" < "$work/lf.txt" > "$work/limited.out" 2> "$work/limited.err")
check "stdout past the size limit" 1 $?
grep -q "kivron: cannot write standard output: File too large" "$work/limited.err" && pass \
  || fail "no message for the size limit: $(cat "$work/limited.err")"
# Standard output that cannot be written: status 1 and a message on standard error, at once.
timeout 10 "$kivron" < "$work/lf.txt" > /dev/full 2> "$work/err.txt"; check "/dev/full stdout" 1 $?
grep -q "kivron: cannot write standard output: No space left on device" "$work/err.txt" && pass \
  || fail "no message for /dev/full: $(cat "$work/err.txt")"
# A pipe whose reader has gone before the first write (perl-base is part of every Debian).
timeout 10 perl -e 'pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w) or die;
  exec @ARGV or die' "$kivron" < "$work/lf.txt" 2> "$work/pipe.txt"
check "closed pipe" 1 $?
grep -q "kivron: cannot write standard output: Broken pipe" "$work/pipe.txt" && pass \
  || fail "no message for a closed pipe: $(cat "$work/pipe.txt")"

# With no terminal anywhere (a session of its own, answers from a FIFO, output to a file) there
# is nothing to give back, so the program catches no signal; a closed pipe and the size limit
# stay ignored, to be reported as write errors. The masks are read while it waits for its
# first answer.
signal_bits() {  # signal_bits FIELD PID SIGNAL...: those of the SIGNALs set in FIELD
  local mask s
  mask=$(sed -n "s/^$1:[[:space:]]*//p" "/proc/$2/status")
  for s in "${@:3}"; do
    (( (16#$mask >> (s - 1)) & 1 )) && printf '%s ' "$s"
  done
}
if [ -r /proc/self/status ]; then
  mkfifo "$work/answers.fifo"
  perl -e 'use POSIX (); POSIX::setsid(); exec @ARGV or die' "$kivron" \
    < "$work/answers.fifo" > "$work/waiting.out" 2>&1 &
  waiting=$!
  exec 7> "$work/answers.fifo"
  for ((tries = 0; tries < 200; ++tries)); do
    grep -q "Display output to" "$work/waiting.out" && break
    sleep 0.05
  done
  # HUP INT QUIT USR1 USR2 PIPE ALRM TERM CONT TSTP XCPU XFSZ VTALRM PROF POLL
  check "signals caught without a terminal" "" \
    "$(signal_bits SigCgt "$waiting" 1 2 3 10 12 13 14 15 18 20 24 25 26 27 29)"
  check "SIGPIPE and SIGXFSZ ignored without a terminal" "13 25 " \
    "$(signal_bits SigIgn "$waiting" 13 25)"
  exec 7>&-
  wait "$waiting"; check "end of the FIFO's answers" 1 $?
fi

# A spooler command that cannot start is reported at the destination answer, as a missing
# device is, before the place is asked for.
KIVRON_PRINTER='|kivron-no-such-spooler' "$kivron" < <(printf '%s' "$paris_printer") \
  > "$work/nospooler.out" 2> /dev/null
check "spooler not found, at the destination answer" \
  "Display output to (S)creen or (P)rinter: P||Device unavailable in module KIVRON   at address 1F3A:0F1E|" \
  "$(tail -n 3 "$work/nospooler.out" | tr '\n' '|')"

# A spooler that reads nothing and ends with status 0 has not printed: "Device fault", every
# time (the listing was still in its pipe, or met the pipe it had closed).
for command in 'sleep 0.2' 'exec 0<&-; sleep 0.05' 'true' 'true' 'true'; do
  check "spooler that reads nothing: $command" \
    "1 Device fault in module KIVRON   at address 1F3A:0F1E" "$(printer_report "|$command")"
done

# Standard output closed: a write failure like any other, never the terminal or a file that
# the program opens.
"$kivron" < "$work/lf.txt" >&- 2> "$work/closed-out.err"; check "closed stdout status" 1 $?
check "closed stdout message" "kivron: cannot write standard output: Bad file descriptor" \
  "$(cat "$work/closed-out.err")"
"$kivron" --help >&- 2> /dev/null; check "closed stdout, --help" 1 $?
# Standard error closed: the program's message is dropped, and the printer opened meanwhile
# gets the printer's bytes only. Standard output is a pipe whose reader goes away after the
# welcome page, before the destination answer is given, so the place page meets the closed pipe.
mkfifo "$work/answers" "$work/screen"
KIVRON_PRINTER=$work/closed-err.prn "$kivron" < "$work/answers" > "$work/screen" 2>&- &
pid=$!
exec 7> "$work/answers" 8< "$work/screen"
for _ in $(seq 23); do read -r -u 8 _; done  # the welcome page
exec 8<&-
# The program ends at the place page, maybe before it has read all this: a write of this
# shell that meets the closed FIFO must not end the test.
(trap '' PIPE; printf 'P\nPARIS, TEXAS\n' >&7)
exec 7>&-
wait "$pid"; check "closed stderr status" 1 $?
check "closed stderr: the printer file" "$(printf '\f\r\n' | od -c)" "$(od -c < "$work/closed-err.prn")"

# A terminating signal while the program waits for the spooler: the redirected output is all
# there. The spooler has taken the whole listing (so the program is waiting) and sleeps.
KIVRON_PRINTER="|cat >/dev/null" "$kivron" < <(printf '%s' "$paris_printer") > "$work/whole.out"
KIVRON_PRINTER="|cat > '$work/waited.prn'; echo \$\$ > '$work/spooler.pid'; exec sleep 30" \
  "$kivron" < <(printf '%s' "$paris_printer") > "$work/signalled.out" 2> /dev/null &
pid=$!
for _ in $(seq 500); do [ -s "$work/spooler.pid" ] && break; sleep 0.02; done
kill -TERM "$pid"; wait "$pid"; check "signal during the spooler wait" 143 $?
[ -s "$work/spooler.pid" ] && kill "$(cat "$work/spooler.pid")"
cmp -s "$work/waited.prn" "$golden/paris_texas_printer.bin" || fail "the spooler's bytes differ"
cmp -s "$work/signalled.out" "$work/whole.out" && pass \
  || fail "output lost to the signal: $(wc -c < "$work/signalled.out") of $(wc -c < "$work/whole.out") bytes"

# The command line.
"$kivron" --help > "$work/help.txt"; check "--help status" 0 $?
grep -q "^Usage: kivron" "$work/help.txt" && pass || fail "--help text"
check "--version" "kivron 3.0.0" "$("$kivron" --version)"
"$kivron" --bogus > "$work/bogus.out" 2> "$work/bogus.err"; check "unknown option status" 2 $?
check "unknown option output" "" "$(cat "$work/bogus.out")"
check "unknown option message" 1 "$(wc -l < "$work/bogus.err")"

finish
