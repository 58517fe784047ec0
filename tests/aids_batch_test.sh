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
# The headings of the aids table stand over their values: SUN TIMES and the outages start
# where their values start, SKEW ends where its figures end, and a blank parts each heading
# from the next. Counts the faults: a heading run into the one before it, a value that does
# not start (or end) under its heading.
misaligned() {
  sed -n '/^SATELLITE    COMPASS/,/^$/p' "$1" | awk '
    function blank(line, at) { return at < 1 || substr(line, at, 1) == " " || substr(line, at, 1) == "" }
    NR == 1 {
      n = split("SKEW|SUN TIMES|SPRING OUTAGE|AUTUMN OUTAGE", word, "|")
      for (i = 1; i <= n; i++) {
        at[i] = index($0, word[i])
        if (at[i] == 0 || !blank($0, at[i] - 1)) bad++
      }
      at[1] += length(word[1]) - 1  # SKEW: its last column
      next
    }
    /^$/ { next }
    {
      continued = substr($0, 1, 1) == " "  # a further sun time: only that column is filled
      if (!continued && (blank($0, at[1]) || !blank($0, at[1] + 1))) bad++
      for (i = 2; i <= n; i++) {
        if (continued && i > 2) continue
        if (blank($0, at[i]) || !blank($0, at[i] - 1)) bad++
      }
    }
    END { print bad + 0 }'
}
check "headings over their values" 0 "$(misaligned "$work/aids.out")"
listed=$(sed -n '/AZIMUTH     ELEVATION/,/^$/p' "$work/aids.out" | grep -c 'WEST')
rows=$(sed -n '/^SATELLITE    COMPASS/,/^$/p' "$work/added.txt" | tail -n +2 | grep -c .)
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
check "no bearings late" 0 "$(sed -n '/^SATELLITE    COMPASS/,/^$/p' "$work/late.out" | tail -n +2 | grep . |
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

usage=" (usage: kivron [OPTION]...; kivron --help lists them)"

# The figures at their edges, as each format writes them: a declination past 99.9 near the
# south magnetic pole, a weak field, a sun time in the last seconds of a UTC day in a zone
# twelve hours east, and a compass bearing and a skew that round to 0.
json_aids() { python3 -c 'import json, sys
site = json.loads(sys.stdin.readline())
print(site["aids"]["compass_note"], "|", *(s["aids"][k] for s in site["satellites"][:1]
      for k in ("compass_bearing", "skew", "shadow_times_utc")))'; }
svg_words() { grep -o "MAGNETIC DECLINATION [^<]*" | head -n 1; }
printf 'label,longitude\nAT 180,180\n' > "$work/at180.csv"
while IFS='|' read -r zone arguments form expected; do
  # shellcheck disable=SC2086
  TZ=$zone "$kivron" $arguments --aids > "$work/edge.out" 2>&1
  case $form in
    text-declination) got=$(grep '^MAGNETIC DECLINATION' "$work/edge.out") ;;
    text-caution) got=$(grep -c '^         THE FIELD IS UNDER 6,000 NT HERE' "$work/edge.out") ;;
    text-row) got=$(sed -n '/^SATELLITE    COMPASS/{n;p;q}' "$work/edge.out" | cut -c 1-39 | sed 's/ *$//')
      check "headings over their values: $arguments" 0 "$(misaligned "$work/edge.out")"
      check "within 79 columns: $arguments" 0 "$(awk 'length > 79' "$work/edge.out" | wc -l)" ;;
    csv) got=$(sed -n 2p "$work/edge.out" | python3 -c 'import csv, sys
row = next(csv.reader(sys.stdin)); print(row[13], row[17], row[18], row[19], sep="|")') ;;
    json) got=$(json_aids < "$work/edge.out") ;;
    svg) got=$(svg_words < "$work/edge.out") ;;
  esac
  check "$form: $arguments" "$expected" "$got"
done <<EDGES
UTC0|--latitude -77.85 --longitude -166.67 --date 2026-07-15|text-declination|MAGNETIC DECLINATION 140.2 DEGREES EAST
UTC0|--latitude -77.85 --longitude -166.67 --date 2026-07-15 --format csv|csv|140.2 DEGREES EAST|219.8|0.0|
UTC0|--latitude -77.85 --longitude -166.67 --date 2026-07-15 --format json|json|140.2 DEGREES EAST | 219.8 0.0 []
UTC0|--latitude -77.85 --longitude -166.67 --date 2026-07-15 --format svg|svg|MAGNETIC DECLINATION 140.2 DEGREES EAST
UTC0|--latitude -70 --longitude -140 --date 2026-07-15|text-declination|MAGNETIC DECLINATION 173.7 DEGREES EAST; WEAK FIELD, USE WITH CAUTION
UTC0|--latitude -70 --longitude -140 --date 2026-07-15|text-caution|1
UTC0|--latitude -70 --longitude -140 --date 2026-07-15 --format csv|csv|173.7 DEGREES EAST; WEAK FIELD, USE WITH CAUTION|186.3|0.0|
<+12>-12|--catalogue $work/at180.csv --latitude 20 --longitude 180 --date 2026-12-24|text-row|Alignment Point 172.0   0 00:00+/12:00+
<+12>-12|--catalogue $work/at180.csv --latitude 20 --longitude 180 --date 2026-12-24 --format csv|csv|8.0 DEGREES EAST|172.0|0.0|2026-12-24T23:59:48Z
<+12>-12|--catalogue $work/at180.csv --latitude 20 --longitude 180 --date 2026-12-24 --format json|json|8.0 DEGREES EAST | 172.0 0.0 ['2026-12-24T23:59:48Z']
UTC0|--latitude -30 --longitude -118.4 --date 2026-07-15|text-row|Alignment Point   0.0   0 04:12/04:12
UTC0|--latitude -30 --longitude -118.4 --date 2026-07-15|text-declination|MAGNETIC DECLINATION  0.0 DEGREES
UTC0|--latitude -30 --longitude -118.4 --date 2026-07-15 --format csv|csv|0.0 DEGREES|0.0|0.0|2026-07-15T04:12:23Z
UTC0|--latitude -30 --longitude -118.4 --date 2026-07-15 --format json|json|0.0 DEGREES | 0.0 0.0 ['2026-07-15T04:12:23Z']
UTC0|--latitude -30 --longitude -118.4 --date 2026-07-15 --format svg|svg|MAGNETIC DECLINATION 0.0 DEGREES
EDGES
"$kivron" --latitude -30 --longitude -118.4 --aids --date 2026-07-15 --format svg |
  grep -A 3 '<g id="label-alignment">' | grep -c '>0\.0</text>' > "$work/mag.txt"
check "the chart's bearing of the alignment point, and its azimuth" 2 "$(cat "$work/mag.txt")"

# The dish: the mount's table for an offset dish, the outage windows of its beam, in every
# format; the dish options refused alone or together wrongly.
"$kivron" --latitude 33.7 --longitude 95.5 --aids --date 2026-12-24 --dish 0.6 --band Ku \
  --offset-angle 22 > "$work/dish.txt"
check "dish status" 0 $?
check "the mount's settings" "MOUNT: POLAR AXIS 33.7 DEGREES ABOVE THE NORTH HORIZON, DECLINATION 5.5" \
  "$(grep '^MOUNT: ' "$work/dish.txt")"
check "galaxy on the mount" "*GALAXY III       2.3E   28.8" "$(grep '^\*GALAXY III       [0-9.]*[EW] ' "$work/dish.txt")"
check "the beam" "SUN OUTAGE WINDOWS: A 0.60 M DISH AT 12.0 GHZ, HALF-POWER BEAM 2.91 DEGREES" \
  "$(grep '^SUN OUTAGE WINDOWS' "$work/dish.txt")"
check "longest line with a dish" 1 "$(awk 'length > 79 { n++ } END { print n ? 0 : 1 }' "$work/dish.txt")"
check "dish csv and json" "2.91 2.3 28.8 9|2.91 2.3 28.8 9" "$(
  for format in csv json; do
    "$kivron" --latitude 33.7 --longitude 95.5 --aids --date 2026-12-24 --dish 0.6 --band ku \
      --offset-angle 22 --format $format
  done | python3 -c 'import csv, json, sys
lines = sys.stdin.read().splitlines()
rows = list(csv.DictReader(lines[:-1]))
row = [r for r in rows if r["label"] == "*GALAXY III"][0]
site = json.loads(lines[-1])
galaxy = [s for s in site["satellites"] if s["label"] == "*GALAXY III"][0]["aids"]
print(row["beam_width"], row["motor_angle"], row["dish_scale_elevation"],
      len(row["spring_outage_windows"].split()), end="|")
print(site["aids"]["beam_width"], galaxy["motor_angle"], galaxy["dish_scale_elevation"],
      len(galaxy["spring_outage_windows"]))')"
"$kivron" --latitude 33.7 --longitude 95.5 --aids --date 2026-12-24 --dish 3 --frequency 4 |
  grep -c '^                       27-' > "$work/c-days.txt"
[ "$(cat "$work/c-days.txt")" -gt 100 ] && pass || fail "a 3 m C dish's days: $(cat "$work/c-days.txt")"
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  "$kivron" --latitude 33.7 --longitude 95.5 $arguments > "$work/refused.out" 2> "$work/refused.err"
  check "status of $arguments" 2 $?
  check "message of $arguments" "$message" "$(cat "$work/refused.err")"
done <<DISH
--dish 0.6 --band Ku|kivron: --dish, --band, --frequency and --offset-angle need --aids$usage
--aids --dish 0.6|kivron: --dish needs --band or --frequency$usage
--aids --band Ku|kivron: --band and --frequency need --dish$usage
--aids --dish 0.6 --band Ku --frequency 11.7|kivron: --band and --frequency: give one$usage
--aids --dish 0.6 --band X|kivron: --band 'X': not one of C, Ku, Ka
--aids --dish 0,6 --band Ku|kivron: --dish '0,6': not a number of metres from 0.2 to 30
--aids --dish 0.1 --band Ku|kivron: --dish '0.1': not a number of metres from 0.2 to 30
--aids --dish 1 --frequency 70|kivron: --frequency '70': not a number of GHz from 1 to 60
--aids --offset-angle 50|kivron: --offset-angle '50': not a number of degrees from 0 to 45
--aids --dish 0.3 --band C|kivron: the beam of that dish is 17.5 degrees wide: the outage windows need one of at most 10$usage
DISH

# Refused options: one line naming the option and why on standard error, status 2, nothing
# run.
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
