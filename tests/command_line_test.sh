#!/usr/bin/env bash
# The command line as a user meets it: the built program with options, files and pipes,
# standard output and error redirected. Usage: command_line_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"
paris=(--place 'PARIS, TEXAS' --latitude 33.7 --longitude 95.5)

# The listing without questions is the dialogue's, from its title on, byte for byte.
sed -n '/TESSAROVIACAST/,$p' "$golden/paris_texas_screen.txt" > "$work/listing.txt"
"$kivron" "${paris[@]}" > "$work/out.txt" 2> "$work/err.txt"; check "listing status" 0 $?
cmp -s "$work/out.txt" "$work/listing.txt" || fail "the listing differs from the dialogue's"
check "nothing on standard error" "" "$(cat "$work/err.txt")"
# On the printer: exactly the dialogue's bytes, opening form-feed line included.
KIVRON_PRINTER=$work/printer.bin "$kivron" "${paris[@]}" --printer > "$work/screen.txt"
check "printer status" 0 $?
cmp -s "$work/printer.bin" "$golden/paris_texas_printer.bin" || fail "printer bytes differ"
check "nothing on the screen" "" "$(cat "$work/screen.txt")"
check "printer fault" "1 |Out of paper in module KIVRON   at address 1F3A:0F1E|" \
  "$(KIVRON_PRINTER=/dev/full "$kivron" "${paris[@]}" --printer > "$work/p.out"; echo "$? $(tr '\n' '|' < "$work/p.out")")"

# The same for sites of every kind, against the dialogue run with the same answers: south,
# a longitude typed east, the 81.2/81.3 edge, a long place line, a longitude that pushes the
# alignment point's row onto a second line, a latitude of zero.
while IFS='|' read -r place latitude longitude; do
  answers="$place"$'\n'"$latitude"$'\n'"$longitude"$'\n'
  printf 'S\n%s' "$answers" | "$kivron" | sed -n '/TESSAROVIACAST/,$p' > "$work/dialogue.txt"
  "$kivron" --place "$place" --latitude "$latitude" --longitude "$longitude" > "$work/out.txt"
  cmp -s "$work/out.txt" "$work/dialogue.txt" || fail "listing of $place $latitude $longitude"
  rm -f "$work/d.bin" "$work/o.bin"
  printf 'P\n%s' "$answers" | KIVRON_PRINTER=$work/d.bin "$kivron" > /dev/null
  KIVRON_PRINTER=$work/o.bin "$kivron" --place "$place" --latitude "$latitude" \
    --longitude "$longitude" --printer
  cmp -s "$work/o.bin" "$work/d.bin" || fail "printed listing of $place $latitude $longitude"
  [ -s "$work/out.txt" ] && [ -s "$work/o.bin" ] && pass || fail "empty listing of $place"
done <<'SITES'
SYDNEY, NSW|-33.9|-151.2
PARIS, FRANCE|48.9|-2.3
NORTH, EDGE|81.2|76.5
NORTH, PAST THE EDGE|81.3|76.5
SAN JUAN CAPISTRANO MISSION, CALIFORNIA|33.5|117.7
A, B|33.5|95.123456
ZERO, EQUATOR|0|76.5
SITES

# Wrong values: one line naming the option, status 2; a run-time error as the dialogue has it.
"$kivron" --latitude 91 --longitude 5 > "$work/out.txt" 2> "$work/err.txt"; check "91 status" 2 $?
check "91 message" "kivron: --latitude '91': outside -90 to 90" "$(cat "$work/err.txt")"
check "91 output" "" "$(cat "$work/out.txt")"
"$kivron" --latitude 40 --longitude 5 --jobs 3 2> "$work/err.txt"; check "--jobs status" 2 $?
check "--jobs message lines" 1 "$(wc -l < "$work/err.txt")"
"$kivron" --latitude 1E400 --longitude 5 > "$work/out.txt"; check "1E400 status" 1 $?
check "1E400 report" "|Overflow in module KIVRON   at address 1F3A:0128|" "$(tr '\n' '|' < "$work/out.txt")"

# CSV and JSON, read by Python's own parsers.
"$kivron" "${paris[@]}" --format csv > "$work/paris.csv"; check "csv status" 0 $?
check "csv rows" "47 11 PARIS TEXAS" "$(python3 -c '
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
print(len(rows), len(rows[1]), rows[1][0], rows[1][1])' "$work/paris.csv")"
"$kivron" "${paris[@]}" --format json > "$work/paris.json"; check "json status" 0 $?
check "json" "PARIS 46 176.4" "$(python3 -c '
import json, sys
site = json.load(open(sys.argv[1]))
galaxy = [s for s in site["satellites"] if s["label"] == "*GALAXY III"][0]
print(site["place"], len(site["satellites"]), "%.1f" % galaxy["azimuth"])' "$work/paris.json")"

# The sky chart: one SVG document, read by Python's XML parser; a label for every row of the
# listing, with the row's label, azimuth and elevation.
"$kivron" "${paris[@]}" --format svg > "$work/paris.svg" 2> "$work/err.txt"; check "svg status" 0 $?
check "svg: nothing on standard error" "" "$(cat "$work/err.txt")"
"$kivron" "${paris[@]}" > "$work/paris.txt"
check "svg labels are the listing's rows" "46 rows, all equal" "$(python3 -c '
import sys, xml.etree.ElementTree as ET
ns = {"svg": "http://www.w3.org/2000/svg"}
root = ET.parse(sys.argv[1]).getroot()
labels = {}
for group in root.iter("{http://www.w3.org/2000/svg}g"):
    name = group.get("id", "")
    if name.startswith("label-"):
        entry = 1 if name == "label-alignment" else int(name[6:])
        labels[entry] = [t.text for t in group.findall("svg:text", ns)]
rows, headings = [], False
for line in open(sys.argv[2]):
    line = line.rstrip("\n")
    if "AZIMUTH" in line:
        headings = True
    elif headings and line[25:29] == "WEST":
        row = [line[0:17].strip(), line[36:41].strip()]
        if len(line) >= 52 and line[51] != " ":
            row.append(line[48:52].strip())
        rows.append(row)
chart = [labels[entry] for entry in sorted(labels)]
print(len(rows), "rows,", "all equal" if chart == rows else "differ: %s / %s" % (chart, rows))
' "$work/paris.svg" "$work/paris.txt")"
check "svg title" "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT CHART: PARIS, TEXAS" "$(python3 -c '
import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().find("{http://www.w3.org/2000/svg}title").text)' "$work/paris.svg")"
"$kivron" "${paris[@]}" --format svg | cmp -s - "$work/paris.svg" || fail "svg bytes differ between runs"
# A longitude of any size: the chart's arc is that of the longitude within one turn, at once.
arc_points() {  # arc_points LONGITUDE: the points of the chart's arc
  timeout 10 "$kivron" --latitude 33.7 --longitude "$1" --format svg | python3 -c '
import sys, xml.etree.ElementTree as ET
arc = ET.parse(sys.stdin).getroot().find(".//{http://www.w3.org/2000/svg}polyline[@id=\"arc\"]")
print(arc.get("points"))'
}
for turns in '1e13 328' '3.4e38 224' '-3.4e38 136'; do
  set -- $turns
  check "svg arc at $1" "$(arc_points "$2")" "$(arc_points "$1")"
done
# With one's own catalogue the chart shows those satellites.
printf 'label,longitude\nMY BIRD,93.5\nOTHER BIRD,101.0\n' > "$work/birds.csv"
check "svg with a catalogue" "Alignment Point|MY BIRD|OTHER BIRD" "$("$kivron" "${paris[@]}" \
  --catalogue "$work/birds.csv" --format svg | python3 -c '
import sys, xml.etree.ElementTree as ET
ns = {"svg": "http://www.w3.org/2000/svg"}
groups = [g for g in ET.parse(sys.stdin).getroot().iter("{http://www.w3.org/2000/svg}g")
          if g.get("id", "").startswith("label-")]
print("|".join(sorted(g.find("svg:text", ns).text for g in groups)))')"
# A file of sites would give one document after another, which is no document: refused, as
# is the printer, which takes the text listing only.
printf '"PARIS, TEXAS",33.7,95.5\n' | "$kivron" --sites - --format svg > "$work/out.txt" 2> "$work/err.txt"
check "svg with --sites status" 2 $?
check "svg with --sites message" "kivron: --format svg charts one site: give --latitude and --longitude, not --sites (usage: kivron [OPTION]...; kivron --help lists them)" "$(cat "$work/err.txt")"
check "svg with --sites output" "" "$(cat "$work/out.txt")"
KIVRON_PRINTER=$work/svg-printer.bin "$kivron" "${paris[@]}" --format svg --printer 2> "$work/err.txt"
check "svg on the printer status" 2 $?
check "svg on the printer message lines" 1 "$(wc -l < "$work/err.txt")"
[ -e "$work/svg-printer.bin" ] && fail "svg --printer opened the printer" || pass

# The pointing aids with the site of the options: the text is the dialogue's with --aids,
# from the title on, on standard output and on the printer; the data forms carry them.
# Central time, written out so that no zone database is needed.
export TZ=CST6CDT,M3.2.0,M11.1.0
day=(--aids --date 2026-12-24)
printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' | "$kivron" "${day[@]}" | sed -n '/TESSAROVIACAST/,$p' > "$work/aids-dialogue.txt"
"$kivron" "${paris[@]}" "${day[@]}" > "$work/aids.txt"; check "aids status" 0 $?
cmp -s "$work/aids.txt" "$work/aids-dialogue.txt" || fail "the listing with aids differs from the dialogue's"
grep -q '^POINTING AIDS FOR 2026-12-24 (UTC)$' "$work/aids.txt" && pass || fail "no aids after the listing"
rm -f "$work/aids-d.bin" "$work/aids-o.bin"
printf 'P\nPARIS, TEXAS\n33.7\n95.5\n' | KIVRON_PRINTER=$work/aids-d.bin "$kivron" "${day[@]}" > /dev/null
KIVRON_PRINTER=$work/aids-o.bin "$kivron" "${paris[@]}" "${day[@]}" --printer
cmp -s "$work/aids-o.bin" "$work/aids-d.bin" || fail "the printed listing with aids differs"
check "aids csv" "29 2026-12-24 CST6CDT 174.7" "$("$kivron" "${paris[@]}" "${day[@]}" --format csv | python3 -c '
import csv, sys
rows = list(csv.DictReader(sys.stdin))
galaxy = [r for r in rows if r["label"] == "*GALAXY III"][0]
print(len(rows[0]), rows[0]["date"], "CST6CDT" if galaxy["shadow_times_local"].endswith("-06:00") else "?",
      galaxy["compass_bearing"])')"
check "aids json" "2026-12-24 46 -3" "$("$kivron" "${paris[@]}" "${day[@]}" --format json | python3 -c '
import json, sys
site = json.load(sys.stdin)
galaxy = [s for s in site["satellites"] if s["label"] == "*GALAXY III"][0]
print(site["aids"]["date"], sum("aids" in s for s in site["satellites"]), round(galaxy["aids"]["skew"]))')"
check "aids svg" "2026-12-24|174.7|2.3E" "$("$kivron" "${paris[@]}" "${day[@]}" --format svg | python3 -c '
import sys, xml.etree.ElementTree as ET
svg = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.stdin).getroot()
texts = [t.text for t in root.iter(svg + "text")]
galaxy = [g for g in root.iter(svg + "g") if g.get("id") == "label-32"][0]
print("2026-12-24" if "2026-12-24" in texts else "no date", *[t.text for t in galaxy][-2:], sep="|")')"
"$kivron" "${paris[@]}" --date 2026-12-24 2> "$work/err.txt"; check "--date without --aids" 2 $?
# With a file of sites: every listing with its aids, one table, one object per line.
printf '"PARIS, TEXAS",33.7,95.5\n"SYDNEY, NSW",-33.9,-151.2\n"PARIS, FRANCE",48.9,-2.3\n' > "$work/three.csv"
"$kivron" --sites "$work/three.csv" "${day[@]}" > "$work/three.txt"; check "aids sites status" 0 $?
check "aids after each listing" 3 "$(grep -c '^POINTING AIDS FOR 2026-12-24 (UTC)$' "$work/three.txt")"
check "aids sites csv" "29 3" "$("$kivron" --sites "$work/three.csv" "${day[@]}" --format csv | python3 -c '
import csv, sys
rows = list(csv.DictReader(sys.stdin))
print(len(rows[0]), len({(r["place"], r["region"]) for r in rows if r["skew"] != ""}))')"
"$kivron" --sites "$work/three.csv" "${day[@]}" --format json --jobs 3 > "$work/three3.json"
"$kivron" --sites "$work/three.csv" "${day[@]}" --format json --jobs 1 > "$work/three1.json"
cmp -s "$work/three3.json" "$work/three1.json" || fail "aids of three jobs and one differ"
check "aids sites json" "SYDNEY 2026-12-24" "$(python3 -c '
import json, sys
sites = [json.loads(line) for line in open(sys.argv[1])]
print(sites[1]["place"], sites[1]["aids"]["date"])' "$work/three1.json")"
unset TZ

# Many sites: good ones written in order, each bad line named, status 1.
{
  echo 'place,latitude,longitude'
  for i in $(seq 1 300); do
    if [ $((i % 50)) -eq 0 ]; then echo "BAD $i,40,5"; else echo "\"SITE $i, R\",$((i % 80)).5,$((i % 360))"; fi
  done
} > "$work/sites.csv"
"$kivron" --sites "$work/sites.csv" --format json --jobs 8 > "$work/j8.json" 2> "$work/err.txt"
check "sites status" 1 $?
check "sites messages" 6 "$(grep -c '^kivron: .*sites.csv line [0-9]*: the place' "$work/err.txt")"
check "first bad line" "kivron: $work/sites.csv line 51: the place 'BAD 50': not a place and a region with one comma between them" \
  "$(head -n 1 "$work/err.txt")"
check "sites in order" "294 SITE 1 SITE 299" "$(python3 -c '
import json, sys
sites = [json.loads(line) for line in open(sys.argv[1])]
print(len(sites), sites[0]["place"], sites[-1]["place"])' "$work/j8.json")"
"$kivron" --sites - --format json --jobs 1 < "$work/sites.csv" > "$work/j1.json" 2> /dev/null
cmp -s "$work/j1.json" "$work/j8.json" || fail "one job and eight differ"
grep -v BAD "$work/sites.csv" | "$kivron" --sites - --format csv > /dev/null 2> "$work/err.txt"
check "good sites status" 0 $?
check "no progress line off a terminal" "" "$(cat "$work/err.txt")"
"$kivron" --sites "$work/none.csv" 2> "$work/err.txt"; check "missing sites file" 2 $?
# Two sites to the printer: each listing is the dialogue's, opening form-feed line and all.
printf '"PARIS, TEXAS",33.7,95.5\n"PARIS, TEXAS",33.7,95.5\n' |
  KIVRON_PRINTER=$work/two.bin "$kivron" --sites - --printer; check "sites printer status" 0 $?
cat "$golden/paris_texas_printer.bin" "$golden/paris_texas_printer.bin" > "$work/two.expected"
cmp -s "$work/two.bin" "$work/two.expected" || fail "printed sites differ from the dialogue's"
check "sites printer fault" "1 |Out of paper in module KIVRON   at address 1F3A:0F1E|" \
  "$(KIVRON_PRINTER=/dev/full "$kivron" --sites "$work/sites.csv" --printer > "$work/p.out" 2> /dev/null
     echo "$? $(tr '\n' '|' < "$work/p.out")")"
# A reader that goes away: the run ends with the message and status 1, without hanging.
timeout 20 "$kivron" --sites "$work/sites.csv" --format csv 2> "$work/pipe.txt" | head -c 100 > /dev/null
check "closed pipe status" 1 "${PIPESTATUS[0]}"
grep -q "kivron: cannot write standard output: Broken pipe" "$work/pipe.txt" && pass \
  || fail "no message for a closed pipe: $(cat "$work/pipe.txt")"

# A catalogue of one's own, with the dialogue and without.
printf 'label,longitude\nMY BIRD,93.5\nEASTERN,19.2E\n' > "$work/mine.csv"
printf 'S\nPARIS, TEXAS\n33.7\n95.5\n' | "$kivron" --catalogue "$work/mine.csv" > "$work/dialogue.txt"
check "dialogue with a catalogue" 0 $?
check "its rows" "Alignment Point|MY BIRD" \
  "$(sed -n '/^Alignment Point/,$p' "$work/dialogue.txt" | cut -c1-15 | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
check "catalogue csv" "Alignment Point MY BIRD" "$("$kivron" --catalogue "$work/mine.csv" \
  "${paris[@]}" --format csv | python3 -c '
import csv, sys
print(" ".join(row[5] for row in list(csv.reader(sys.stdin))[1:]))')"
printf 'GOOD,1\n%0256d,5\nBAD,x\n' 0 > "$work/bad.csv"
"$kivron" --catalogue "$work/bad.csv" "${paris[@]}" > "$work/out.txt" 2> "$work/err.txt"
check "bad catalogue status" 2 $?
check "bad catalogue messages" "kivron: $work/bad.csv line 2: the label is longer than 255 characters|kivron: $work/bad.csv line 3: the longitude is not a number (degrees west, or with E or W after it)" \
  "$(tr '\n' '|' < "$work/err.txt" | sed 's/|$//')"
check "nothing listed" "" "$(cat "$work/out.txt")"

# The manual page is well formed.
check "manual page" "" "$(LC_ALL=C groff -man -ww -z "$here/../kivron.1" 2>&1)"

finish
