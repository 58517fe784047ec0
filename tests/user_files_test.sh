#!/usr/bin/env bash
# The user's files as a user meets them: catalogues in each format, sites files and option
# values that are long, hostile or not files at all, the built program run with its output
# and errors redirected. Usage: user_files_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"
export LC_ALL=C.UTF-8
paris=(--place 'PARIS, TEXAS' --latitude 33.7 --longitude 95.5)

# The same satellites as a receiver's XML list, a sources list and a CSV give the same text
# listing, CSV, JSON and chart; a name longer than 16 columns is cut in the listing and the
# chart, whole in CSV and JSON.
cat > "$work/sats.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!-- written by a receiver's editor -->
<satellites>
	<sat name="30.0W Hispasat 30W-5/30W-6" flags="0" position="-300">
		<transponder frequency="10729000" symbol_rate="22000000" polarization="1"/>
	</sat>
	<sat name="97.0W Galaxy 19" flags="0" position="-970"/>
	<sat name="19.2E Astra 1KR/1L/1M/1N" flags="0" position="192"/>
</satellites>
XML
printf '# Satellites\n\nS30W    30.0W Hispasat 30W-5/30W-6\nC       DVB-C\nS97W\t97.0W Galaxy 19\nS19.2E  19.2E Astra 1KR/1L/1M/1N\n' \
  > "$work/sources.conf"
printf '"30.0W Hispasat 30W-5/30W-6",30W\r\n97.0W Galaxy 19,97\r\n19.2E Astra 1KR/1L/1M/1N,19.2E\r\n' \
  > "$work/sats.csv"
for format in text csv json svg; do
  for file in sats.csv sats.xml sources.conf; do
    "$kivron" --catalogue "$work/$file" "${paris[@]}" --format "$format" \
      > "$work/$file.$format" 2> "$work/$file.err"
    check "$file $format status" "0 " "$? $(cat "$work/$file.err")"
  done
  cmp -s "$work/sats.xml.$format" "$work/sats.csv.$format" && pass || fail "xml $format differs"
  cmp -s "$work/sources.conf.$format" "$work/sats.csv.$format" && pass ||
    fail "sources $format differs"
done
check "listing rows cut to 16 columns" "Alignment Point   95.5   WEST|30.0W Hispasat 3  30     WEST|97.0W Galaxy 19   97     WEST" \
  "$(sed -n '/^Alignment Point/,$p' "$work/sats.csv.text" | cut -c1-29 | tr '\n' '|' | sed 's/|$//')"
check "csv names whole" "Alignment Point|30.0W Hispasat 30W-5/30W-6|97.0W Galaxy 19" "$(python3 -c '
import csv, sys
print("|".join(row[5] for row in list(csv.reader(open(sys.argv[1])))[1:]))' "$work/sats.csv.csv")"
check "json names whole" "Alignment Point|30.0W Hispasat 30W-5/30W-6|97.0W Galaxy 19" "$(python3 -c '
import json, sys
print("|".join(s["label"] for s in json.load(open(sys.argv[1]))["satellites"]))' "$work/sats.csv.json")"
grep -q '>30.0W Hispasat ~<' "$work/sats.csv.svg" && pass || fail "chart label not cut to 16"

# Each bad catalogue: one message naming the line, status 2, nothing on standard output.
while IFS='|' read -r name text message; do
  printf "$text" > "$work/bad"
  "$kivron" --catalogue "$work/bad" "${paris[@]}" > "$work/out" 2> "$work/err"
  check "$name" "2 kivron: $work/bad$message" "$? $(cat "$work/out" "$work/err")"
done <<'CASES'
malformed xml|<satellites>\n<sat name="A" position="5">\n</satellites>\n| line 3: malformed XML: mismatched tag
no sat elements|<?xml version="1.0"?>\n<satellites>\n</satellites>\n| line 2: the <satellites> list holds no <sat> element
sat without a position|<satellites>\n<sat name="A"/>\n</satellites>\n| line 2: a sat without a position
position out of range|<satellites>\n\n<sat name="A" position="-2000"/>\n</satellites>\n| line 3: the position '-2000' is not whole tenths of a degree from -1800 to 1800
sources bad position|# x\nS19.2E A\nS19,2E B\n| line 3: the position 'S19,2E' is not S and degrees from 0 to 360 with E or W after them
escape in a label|A\033[2JB,5\n| line 1: a control character (such as ESC or CR), which a listing cannot show: 'A\x1B[2JB,5'
CASES

# Labels and places with control characters never reach the output; a message quotes them
# made visible and cut short.
"$kivron" --place $'A\e[2JB, R' --latitude 33.7 --longitude 95.5 > "$work/out" 2> "$work/err"
check "escape in --place" "2 kivron: --place 'A\\x1B[2JB, R': a control character (such as ESC or CR), which a listing cannot show" \
  "$? $(cat "$work/out" "$work/err")"
printf '"A\033[2JB, R",33.7,95.5\n"C, D",40,5\n' > "$work/escape.csv"
"$kivron" --sites "$work/escape.csv" --format csv > "$work/out" 2> "$work/err"
check "escape in a sites file" "1 kivron: $work/escape.csv line 1: a control character (such as ESC or CR), which a listing cannot show: '\"A\\x1B[2JB, R\",33.7,95.5'" \
  "$? $(cat "$work/err")"
LC_ALL=C tr -d '\033' < "$work/out" | cmp -s - "$work/out" && pass || fail "an ESC reached the output"
long=$(head -c 100000 /dev/zero | tr '\0' 'x')  # an argument's own limit is 128 KiB
"$kivron" --place "$long, R" --latitude 33.7 --longitude 95.5 2> "$work/err"
check "100 kB --place quoted short" "2 kivron: --place 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...': longer than 255 characters" \
  "$? $(cat "$work/err")"

# A memory limit far below the inputs below, where the program runs under one (a sanitizer
# build reserves terabytes of address space for itself and cannot).
memory=200000
(ulimit -v "$memory"; "$kivron" --version > /dev/null 2>&1) || memory=unlimited

# Sites files: a place past the bound refuses its line, whose rest is never held in memory;
# CR-only line ends; a NUL ends the file. All under a memory limit far below the input.
{
  printf 'place,latitude,longitude\r"A, B",33.7,95.5\r'
  printf '"'; head -c 300 /dev/zero | tr '\0' 'P'; printf ', R",33.7,95.5\r'
  printf '"'; head -c 100000000 /dev/zero | tr '\0' 'P'; printf ', R",33.7,95.5\n'
  printf '"C, D",40,5\n'
} > "$work/sites.csv"
(ulimit -v "$memory"; "$kivron" --sites "$work/sites.csv" --format csv > "$work/out" 2> "$work/err")
check "long places status" 1 $?
check "long places messages" "kivron: $work/sites.csv line 3: the place 'PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP...': longer than 255 characters|kivron: $work/sites.csv line 4: longer than 4096 bytes: not a line of this file" \
  "$(tr '\n' '|' < "$work/err" | sed 's/|$//')"
check "the good sites" "A C" "$(python3 -c '
import csv, sys
print(" ".join(sorted({row[0] for row in list(csv.reader(open(sys.argv[1])))[1:]})))' "$work/out")"
(ulimit -v "$memory"; "$kivron" --sites /dev/zero > "$work/out" 2> "$work/err")
check "--sites /dev/zero" "1 kivron: /dev/zero line 1: a NUL byte: not a text file, read no further" \
  "$? $(cat "$work/out" "$work/err")"
(ulimit -v "$memory"; "$kivron" --catalogue /dev/zero "${paris[@]}" > "$work/out" 2> "$work/err")
check "--catalogue /dev/zero" "2 kivron: --catalogue '/dev/zero': a NUL byte: not a text file" \
  "$? $(cat "$work/out" "$work/err")"

# Files named by options: one rule and one message form, status 2, for each option.
mkdir "$work/dir"
for option in --sites --catalogue; do
  rest=(); [ "$option" = --catalogue ] && rest=("${paris[@]}")
  "$kivron" "$option" "$work/dir" "${rest[@]}" > "$work/out" 2> "$work/err"
  check "$option DIR" "2 kivron: $option '$work/dir': Is a directory" "$? $(cat "$work/out" "$work/err")"
  "$kivron" "$option" "$work/none" "${rest[@]}" 2> "$work/err"
  check "$option missing" "2 kivron: $option '$work/none': No such file or directory" "$? $(cat "$work/err")"
  for name in - /dev/stdin; do
    "$kivron" "$option" "$name" "${rest[@]}" <&- > "$work/out" 2> "$work/err"
    check "$option $name closed" "2 kivron: $option '$name': standard input is closed" \
      "$? $(cat "$work/out" "$work/err")"
  done
done
printf 'MINE,95.5\n' | "$kivron" --catalogue - "${paris[@]}" --format csv > "$work/out"
check "--catalogue - is standard input" "0 Alignment Point MINE" "$? $(cut -d, -f6 "$work/out" | tail -n +2 | tr '\n' ' ' | sed 's/ $//')"

# --jobs never makes more threads than the file has chunks of work: one line, one worker.
if command -v strace > /dev/null; then
  printf '"A, B",1,2\n' > "$work/one.csv"
  for jobs in 1 64; do  # against --jobs 1, so that a sanitizer's own thread counts in both
    strace -f -e trace=clone,clone3 -o "$work/strace.txt" "$kivron" --sites "$work/one.csv" \
      --jobs "$jobs" > /dev/null 2>&1
    threads[$jobs]=$(grep -c 'clone' "$work/strace.txt")
  done
  check "threads for one line with --jobs 64" "${threads[1]}" "${threads[64]}"
else
  echo "SKIP: the thread count needs strace"
fi

# A repeated option keeps its last value.
"$kivron" --latitude 10 --longitude 95.5 --latitude 33.7 --format csv > "$work/out"
check "repeated option" "33.7" "$(sed -n 2p "$work/out" | cut -d, -f3)"

# The hemisphere past a degree sign, in the dialogue as in the options: asked again.
printf 'S\nA, B\n33.9\xC2\xB0S\n33\xC2\xB054\n-33.9\n151.2\n' | "$kivron" > "$work/out" 2>&1
check "dialogue asks the latitude again" 3 "$(grep -c 'ENTER ANTENNA LATITUDE' "$work/out")"
grep -q -- '-33.9' "$work/out" && pass || fail "dialogue took the southern latitude"
"$kivron" --latitude $'33.9\xC2\xB0S' --longitude 151.2 2> "$work/err"
check "--latitude 33.9°S" "2 kivron: --latitude '33.9°S': a number followed by S (a southern latitude is negative)" "$? $(cat "$work/err")"
"$kivron" --latitude 33.9 --longitude $'5\xC2\xB0E' 2> "$work/err"
check "--longitude 5°E" "2 kivron: --longitude '5°E': a number followed by E (an eastern longitude is negative)" "$? $(cat "$work/err")"
"$kivron" --latitude "33°54'" --longitude 5 2> "$work/err"
check "--latitude 33°54'" "2 kivron: --latitude '33°54'': a number after a degree or minute mark (minutes go in as tenths of a degree)" "$? $(cat "$work/err")"

finish
