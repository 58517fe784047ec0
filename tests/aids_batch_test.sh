#!/usr/bin/env bash
# The pointing aids as a batch user meets them: --aids with answers from a file, the listing
# on standard output or on a printer file, and the options that are refused.
# Usage: aids_batch_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"

printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' > "$work/screen.txt"
printf 'P\nPARIS, TEXAS\n33.7\n95.5\n' > "$work/printer.txt"
golden_size=$(stat -c %s "$golden/paris_texas_screen.txt")

# On the screen: the listing byte for byte, then the aids, every line within 80 columns.
# Central time, written out so that no zone database is needed.
TZ=CST6CDT,M3.2.0,M11.1.0 "$kivron" --aids --date 2026-12-24 < "$work/screen.txt" > "$work/aids.out"
check "aids status" 0 $?
cmp -s <(head -c "$golden_size" "$work/aids.out") "$golden/paris_texas_screen.txt" ||
  fail "the listing before the aids differs from the golden listing"
tail -c +"$((golden_size + 1))" "$work/aids.out" > "$work/added.txt"
check "aids heading" "|POINTING AIDS FOR 2026-12-24 (UTC)|MAGNETIC DECLINATION " \
  "$(head -n 3 "$work/added.txt" | tr '\n' '|' | cut -c 1-57)"
grep -q '^SUN: WHEN IT STANDS AT THE SATELLITE.S AZIMUTH, UTC/LOCAL TIME (CST)$' "$work/added.txt" &&
  pass || fail "no local zone in the sun line"
check "longest line" 1 "$(awk 'length > 79 { n++ } END { print n ? 0 : 1 }' "$work/aids.out")"
listed=$(sed -n '/AZIMUTH     ELEVATION/,/^$/p' "$work/aids.out" | grep -c 'WEST')
rows=$(sed -n '/^SATELLITE     COMPASS/,/^$/p' "$work/added.txt" | tail -n +2 | grep -c .)
check "one aids row per listed satellite" "$listed" "$rows"
grep -q '^\*GALAXY III     174\.7  -3 18:08/12:08   27-03-06 18:24 0\.09 27-10-07 18:01 0\.17$' \
  "$work/added.txt" && pass || fail "the row of *GALAXY III: $(grep GALAXY.III "$work/added.txt")"

# Without --aids nothing changes; --aids alone takes today's date in UTC.
"$kivron" < "$work/screen.txt" | cmp -s - "$golden/paris_texas_screen.txt" ||
  fail "the plain listing changed"
today=$(date -u +%F)
"$kivron" --aids < "$work/screen.txt" | grep -q "^POINTING AIDS FOR $today (UTC)$" && pass ||
  fail "--aids without --date is not for today"

# Outside the model's years the compass bearings are refused in words.
"$kivron" --aids --date=2031-06-01 < "$work/screen.txt" > "$work/late.out"
check "late status" 0 $?
grep -q "^MAGNETIC DECLINATION NONE: 2031-06-01 IS OUTSIDE THE MODEL'S YEARS 2025 TO 2030$" \
  "$work/late.out" && pass || fail "no words for a date outside the model"
check "no bearings late" 0 "$(sed -n '/^SATELLITE     COMPASS/,/^$/p' "$work/late.out" | tail -n +2 | grep . |
  cut -c 17-21 | grep -vc '^    -$')"

# On the printer: its golden bytes, then the aids; the screen gets nothing more.
TZ=UTC KIVRON_PRINTER=$work/paper.bin "$kivron" --aids --date 2026-12-24 < "$work/printer.txt" \
  > "$work/printer-screen.out"
check "printer status" 0 $?
printer_size=$(stat -c %s "$golden/paris_texas_printer.bin")
cmp -s <(head -c "$printer_size" "$work/paper.bin") "$golden/paris_texas_printer.bin" ||
  fail "the printed listing before the aids differs"
check "printed aids" $'\r\nPOINTING AIDS FOR 2026-12-24 (UTC)\r' \
  "$(tail -c +"$((printer_size + 1))" "$work/paper.bin" | head -n 2)"
KIVRON_PRINTER=$work/other.bin "$kivron" < "$work/printer.txt" > "$work/plain-printer-screen.out"
cmp -s "$work/printer-screen.out" "$work/plain-printer-screen.out" ||
  fail "the screen of a printer run with --aids differs"

# Refused options: one line naming the option and why on standard error, status 2, nothing
# run.
usage=" (usage: kivron [OPTION]...; kivron --help lists them)"
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  "$kivron" $arguments < "$work/screen.txt" > "$work/refused.out" 2> "$work/refused.err"
  check "status of $arguments" 2 $?
  check "output of $arguments" "" "$(cat "$work/refused.out")"
  check "message of $arguments" "$message" "$(cat "$work/refused.err")"
done <<REFUSED
--date 2026-12-24|kivron: --date needs --aids$usage
--aids --date 2026-02-30|kivron: --date '2026-02-30': not a day written YYYY-MM-DD, from 1900 to 2100
--aids --date 26-12-24|kivron: --date '26-12-24': not a day written YYYY-MM-DD, from 1900 to 2100
--aids --date|kivron: --date needs a value$usage
--aids --bogus|kivron: unknown option '--bogus'$usage
REFUSED
"$kivron" --help | grep -q -- '^  --aids ' && pass || fail "--help says nothing of --aids"
check "help within 80 columns" 0 "$("$kivron" --help | awk 'length > 80' | wc -l)"

finish
