#!/usr/bin/env bash
# The printer as a spooler command, through a real CUPS scheduler: the listing printed with
# lp and lpr arrives on a raw queue byte for byte as a printer file gets it; a queue that
# rejects jobs, a queue that does not exist and a stopped scheduler end the run with
# "Device I/O error" and the spooler's own message after it; a disabled queue keeps the job
# until it is enabled again. The test starts a scheduler of its own (its own configuration,
# spool, logs and a socket in a temporary folder, no network port), stops it by its pid and
# never speaks to the system's scheduler. Exits 77 (skipped) where CUPS is not installed.
# Usage: cups_test.sh path/to/kivron
set -u
kivron=$(realpath "${1:?path of the kivron binary}")
export PATH=$PATH:/usr/sbin:/sbin  # cupsd, lpadmin, cupsenable and the rest live there
# A scheduler running as root runs no backend from a folder that its group may write to.
umask 022

for tool in cupsd lpadmin lpstat lp lpr cupsaccept cupsreject cupsenable cupsdisable; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool not found; scripts/install-deps installs the CUPS packages"
    exit 77
  }
done

# A local socket's path holds at most 107 bytes, and the scheduler's settings take paths
# without blanks: a TMPDIR that is too long or holds a blank falls back to /tmp.
work=$(mktemp -d "${TMPDIR:-/tmp}/kivron-cups.XXXXXX")
if ((${#work} > 80)) || [[ "$work" == *[[:space:]]* ]]; then
  rm -rf "$work"
  work=$(mktemp -d /tmp/kivron-cups.XXXXXX)
fi
socket=$work/cups.sock
scheduler=

# Stops the scheduler started below, by its pid: TERM, and KILL if it is still there after
# about 10 s. A child that has ended stays a zombie until it is waited for, so "gone" means
# no such process or a zombie.
stop_scheduler() {
  [ -n "$scheduler" ] || return 0
  kill -TERM "$scheduler" 2>/dev/null
  local tries state
  for tries in $(seq 1 1000); do
    state=$(ps -o stat= -p "$scheduler")
    [[ -z "$state" || "$state" == Z* ]] && break
    ((tries == 1000)) && kill -KILL "$scheduler" 2>/dev/null
    sleep 0.01
  done
  wait "$scheduler" 2>/dev/null
  scheduler=
}
trap 'stop_scheduler; rm -rf "$work"' EXIT
trap 'exit 130' INT  # the cleanup above runs on these too
trap 'exit 143' TERM HUP

. "$(cd "$(dirname "$0")" && pwd)/checks.sh"
# Runs until COMMAND succeeds, for at most about SECONDS. Usage: within SECONDS COMMAND...
within() {
  local seconds=$1 tries
  shift
  for tries in $(seq 1 $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# --- The scheduler: every folder it writes to is in $work. ServerBin is a folder of its own
# so that the one backend it needs is not put among the system's; the rest are the system's.
mkdir -p "$work"/{conf,spool/tmp,cache,state,log,bin/backend}
for folder in filter daemon cgi-bin notifier monitor driver; do
  [ -e "/usr/lib/cups/$folder" ] && ln -s "/usr/lib/cups/$folder" "$work/bin/$folder"
done
# For a raw job to a file: device the scheduler runs no backend and writes nothing, so the
# queues print through this backend, which appends the job to the path in its device URI.
# Mode 0700: a scheduler running as root runs it as root, so it may write into $work.
cat > "$work/bin/backend/kivronfile" <<'EOF'
#!/bin/sh
# Without arguments a backend lists the devices it serves.
[ $# -eq 0 ] && { echo 'direct kivronfile "Unknown" "File for the kivron tests"'; exit 0; }
if [ $# -ge 6 ]; then cat -- "$6" >> "${DEVICE_URI#*:}"; else cat >> "${DEVICE_URI#*:}"; fi
EOF
chmod 0700 "$work/bin/backend/kivronfile"
cat > "$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
ServerBin $work/bin
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
EOF
# Only the socket, no port; anyone on it may do anything (it is in a private folder).
cat > "$work/conf/cupsd.conf" <<EOF
Listen $socket
Browsing No
WebInterface No
LogLevel info
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

# The clients (lp, lpr, lpadmin, ...) and the spooler commands the program runs talk to this
# scheduler only, and read no user's own settings.
export CUPS_SERVER=$socket HOME=$work
unset PRINTER LPDEST

# Every client call and every run is bounded, so that a scheduler that takes a connection
# and never answers fails the test instead of holding it.
bounded() { timeout 30 "$@"; }

# The scheduler tells the system's message bus of every queue and job; this one has no bus.
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus \
  cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" \
  < /dev/null > "$work/log/cupsd.out" 2>&1 &
scheduler=$!
# lpstat -r ends with status 0 either way; its text tells.
running() { [[ "$(bounded lpstat -r 2>&1)" == "scheduler is running" ]]; }
if ! within 20 running; then
  echo "FAIL: the scheduler did not start; its log:"
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null
  exit 1
fi

# Raw queues: no driver, no filter; the job's bytes go to the backend as they are.
make_queue() {  # make_queue NAME
  bounded lpadmin -p "$1" -E -v "kivronfile:$work/$1.prn" -m raw 2> "$work/lpadmin.err" ||
    fail "lpadmin -p $1: $(cat "$work/lpadmin.err")"
}
make_queue kivron
make_queue rejecting
make_queue disabled
bounded cupsreject rejecting || fail "cupsreject"
bounded cupsdisable disabled || fail "cupsdisable"

paris_printer=$'P\nPARIS, TEXAS\n33.7\n95.5\n'
print() {  # print SETTING: runs a printer listing, output and messages in $work/run.out
  KIVRON_PRINTER=$1 bounded "$kivron" <<< "$paris_printer" > "$work/run.out" 2>&1
}
idle() { [ -z "$(bounded lpstat -o "$1" 2>&1)" ]; }  # no job of queue $1 waits or prints

# What the program gives a printer file: the bytes every queue must deliver, and the run's
# output, which a spooler's success leaves as it is but for lp's request id after it.
KIVRON_PRINTER=$work/expected.prn bounded "$kivron" <<< "$paris_printer" > "$work/expected.out" 2>&1
check "printer file status" 0 $?
ran_as_printer_file() {  # ran_as_printer_file NAME QUEUE [REQUEST-ID LINE]: $work/run.out
  { cat "$work/expected.out"; [ -z "${3-}" ] || echo "$3"; } > "$work/expected-run.out"
  sed "s/^request id is $2-[0-9]* /request id is $2-N /" "$work/run.out" |
    cmp -s "$work/expected-run.out" - && pass || fail "$1: the run's output differs"
}

# Printed through the spooler: lp with and without -o raw, lpr -l. lp's request id comes
# after the run; lpr says nothing.
while IFS='|' read -r setting message; do
  rm -f "$work/kivron.prn"
  print "|$setting"
  check "$setting: status" 0 $?
  ran_as_printer_file "$setting" kivron "$message"
  within 20 idle kivron || fail "$setting: the job was not done within 20 s"
  cmp -s "$work/expected.prn" "$work/kivron.prn" || fail "$setting: the printed bytes differ"
done <<'EOF'
lp -d kivron -o raw|request id is kivron-N (0 file(s))
lp -d kivron|request id is kivron-N (0 file(s))
lpr -P kivron -l|
EOF

# A spooler that refuses the job ends the run with "Device I/O error", and its message comes
# after the report, on standard error. lp may give up before it has read the listing or
# after: the failure is then met at a byte or at the close.
report='Device I/O error in module KIVRON   at address 1F3A:0F(1E|62)'
refused() {  # refused SETTING MESSAGE
  print "|$1"
  check "$1: status" 1 $?
  local last
  last=$(tail -n 2 "$work/run.out" | tr '\n' '|')
  [[ "$last" =~ ^$report\|"$2"\|$ ]] && pass ||
    fail "$1: expected the report, then [$2]; the run ended with [$last]"
  KIVRON_PRINTER="|$1" bounded "$kivron" <<< "$paris_printer" > /dev/null 2> "$work/run.err"
  check "$1: standard error" "$2" "$(cat "$work/run.err")"
}
refused "lp -d rejecting -o raw" 'lp: Destination "rejecting" is not accepting jobs.'
refused "lpr -P rejecting -l" 'lpr: Destination "rejecting" is not accepting jobs.'
refused "lp -d nosuch -o raw" 'lp: Error - The printer or class does not exist.'
refused "lpr -P nosuch -l" 'lpr: Error - The printer or class does not exist.'
[ -e "$work/rejecting.prn" ] && fail "the rejecting queue printed"

# A disabled queue takes the job and keeps it: a success. It prints once enabled again.
print "|lp -d disabled -o raw"
check "disabled queue: status" 0 $?
ran_as_printer_file "disabled queue" disabled "request id is disabled-N (0 file(s))"
idle disabled && fail "disabled queue: no job waits"
[ -e "$work/disabled.prn" ] && fail "disabled queue: printed while disabled"
bounded cupsenable disabled || fail "cupsenable"
within 20 idle disabled || fail "enabled queue: the job was not done within 20 s"
cmp -s "$work/expected.prn" "$work/disabled.prn" || fail "enabled queue: the printed bytes differ"

# The scheduler stopped: lp cannot reach it, and says so as for a queue it cannot find.
stopped=$scheduler
stop_scheduler
[ -z "$(ps -o pid= -p "$stopped")" ] && pass || fail "the scheduler (pid $stopped) is still there"
running && fail "lpstat: the scheduler still answers"
refused "lp -d kivron -o raw" 'lp: Error - The printer or class does not exist.'
refused "lpr -P kivron -l" 'lpr: Error - The printer or class does not exist.'

if ((failures > 0)); then
  echo "The scheduler's log ends with:"
  tail -n 20 "$work/log/error_log" 2>/dev/null
fi
finish
