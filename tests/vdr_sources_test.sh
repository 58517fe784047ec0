#!/usr/bin/env bash
# Debian's own sources list, from the vdr package, read whole as a catalogue: the listing for
# PARIS, TEXAS shows its satellites in the order of the file. The package is fetched with
# apt-get download; where it cannot be (no network, no apt), the test is skipped (status 77).
# Usage: vdr_sources_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"
export LC_ALL=C.UTF-8

if ! (cd "$work" && timeout 60 apt-get download vdr > "$work/apt.log" 2>&1); then
  echo "SKIP: the vdr package cannot be fetched here: $(tail -n 1 "$work/apt.log")"
  exit 77
fi
dpkg-deb -x "$work"/vdr_*.deb "$work/vdr" || { echo "SKIP: dpkg-deb cannot unpack vdr"; exit 77; }
sources=$work/vdr/etc/vdr/sources.conf
[ -f "$sources" ] || { echo "SKIP: this vdr package ships no /etc/vdr/sources.conf"; exit 77; }

"$kivron" --catalogue "$sources" --place 'PARIS, TEXAS' --latitude 33.7 --longitude 95.5 \
  --format csv > "$work/paris.csv" 2> "$work/err"
check "status" "0 " "$? $(cat "$work/err")"
"$kivron" --catalogue "$sources" --place 'PARIS, TEXAS' --latitude 33.7 --longitude 95.5 \
  > "$work/paris.txt"
check "text status" 0 $?
check "every satellite listed is the file's, in the file's order" "ok" "$(python3 - "$sources" "$work/paris.csv" <<'PY'
import csv, sys
names = [line.split(None, 1)[1].strip() for line in open(sys.argv[1], encoding="utf-8")
         if line.startswith("S") and len(line.split(None, 1)) == 2]
listed = [row[5] for row in list(csv.reader(open(sys.argv[2])))[2:]]
positions = [names.index(name) for name in listed]
print("ok" if len(names) > 150 and len(listed) > 20 and positions == sorted(positions)
      else "%d names, %d listed, %s" % (len(names), len(listed), positions))
PY
)"
check "text rows are the csv's, cut to 16" "$(python3 -c '
import csv, sys
print("|".join(row[5][:16].rstrip() for row in list(csv.reader(open(sys.argv[1])))[1:]))' "$work/paris.csv")" \
  "$(sed -n '/^Alignment Point/,$p' "$work/paris.txt" | cut -c1-16 | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
finish
