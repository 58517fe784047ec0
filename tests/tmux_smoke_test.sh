#!/usr/bin/env bash
# A whole dialogue typed into tmux, a second terminal emulator beside the libvterm one of the
# end-to-end tests: from the welcome page to the listing, then the shell prompt below it with
# the terminal's settings as they were. Usage: tmux_smoke_test.sh path/to/kivron
set -u
kivron=$(realpath "${1:?path of the kivron binary}")
command -v tmux >/dev/null || { echo "tmux not installed: 0 passed, 0 failed"; exit 0; }
work=$(mktemp -d)
socket="kivron-smoke-$$"
T=(tmux -L "$socket" -f /dev/null)
trap '"${T[@]}" kill-server 2>/dev/null; rm -rf "$work"' EXIT
passes=0
failures=0

# Waits until the pane shows text matching $1 (an extended regex), for at most about 10 s.
wait_for() {
  for _ in $(seq 1 1000); do
    "${T[@]}" capture-pane -p -t smoke > "$work/pane.txt" 2>/dev/null
    grep -Eq -- "$1" "$work/pane.txt" && return 0
    sleep 0.01
  done
  echo "FAIL: waited for [$1]; the pane shows:"
  cat "$work/pane.txt"
  return 1
}
check() { if "$@"; then passes=$((passes + 1)); else failures=$((failures + 1)); fi; }

"${T[@]}" new-session -d -s smoke -x 80 -y 25 \
  "stty -g > $work/before; $kivron; echo \$? > $work/status; stty -g > $work/after; echo DONE; sleep 60"
check wait_for '^Display output to \(S\)creen or \(P\)rinter:$'
check wait_for '^               WELCOME TO THE SATELLITE DISH POSITIONING PROGRAM'
"${T[@]}" send-keys -t smoke -l 'S'
"${T[@]}" send-keys -t smoke Enter
check wait_for '^ENTER THE NAME OF THE LOCATION'
# Typed with a slip and mended with the editing keys: Home, Del, End, Backspace.
"${T[@]}" send-keys -t smoke -l 'XPARIS, TEXASS'
"${T[@]}" send-keys -t smoke Home DC End BSpace Enter
check wait_for '^ENTER ANTENNA LATITUDE'
"${T[@]}" send-keys -t smoke -l '33.7'
check wait_for '^\? 33\.7$'
# The window shrunk and grown again while the answer waits: the page is laid out for each size
# as a run started at it lays it out (at 20 columns the title goes on on the next row), the
# answer still on it, and at the full width the whole title is back on one row.
"${T[@]}" resize-window -t smoke -x 20 -y 12
check wait_for '^ENTER ANTENNA LATITU$'
check wait_for '^DE$'
check wait_for '^\? 33\.7$'
"${T[@]}" resize-window -t smoke -x 80 -y 25
check [ "$("${T[@]}" display -p -t smoke '#{pane_width}x#{pane_height}')" = 80x25 ]
check wait_for '^ENTER ANTENNA LATITUDE$'
check [ "$(grep -c '^DE$' "$work/pane.txt")" = 0 ]
# Typed on at the full width again, the answer stays on one row; then taken back.
"${T[@]}" send-keys -t smoke -l '0000000000000000000000000000000000000000'
check wait_for '^\? 33\.70{40}$'
for _ in $(seq 1 40); do "${T[@]}" send-keys -t smoke BSpace; done
check wait_for '^\? 33\.7$'
"${T[@]}" send-keys -t smoke Enter
check wait_for '^ENTER ANTENNA LONGITUDE'
"${T[@]}" send-keys -t smoke -l '95.5'
"${T[@]}" send-keys -t smoke Enter
check wait_for "^DONE"
check wait_for '^AURORA 1          143    WEST       243\.1       26\.4      24,181     38,915'
check wait_for '^\*GALAXY III       93\.5   WEST       176\.4       50\.8      23,000     37,015'
# The shell's row comes right below the listing's last line.
check grep -B1 '^DONE' "$work/pane.txt" | grep -q '^AURORA 1 '
check [ "$(cat "$work/status")" = 0 ]
check cmp -s "$work/before" "$work/after"
cursor=$("${T[@]}" display -p -t smoke '#{cursor_flag}')
check [ "$cursor" = 1 ]

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
