#!/usr/bin/env bash
# Answer files and listing files beyond ASCII, in batch: under a UTF-8 locale the answers are
# read as typed keys are and the listing is written in UTF-8, while the printer keeps its PC
# codes (read with iconv -f CP437, as the README says); under the C locale every byte passes as
# it is. Usage: locale_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(cd "$(dirname "$0")" && pwd)/checks.sh"
place_line() { grep -a ' LATITUDE ' "$1" | tr -d '\r'; }

montreal="MONTRÉAL, QUÉBEC              "  # 16 characters and the blanks up to column 31
printf 'S\nMONTRÉAL, QUÉBEC\n45.5\n73.6\n' > "$work/utf8.txt"
printf 'P\nMONTRÉAL, QUÉBEC\n45.5\n73.6\n' > "$work/utf8-printer.txt"

# UTF-8: the listing file is UTF-8 and its columns count characters, from a file or a pipe.
env -i LANG=C.UTF-8 "$kivron" < "$work/utf8.txt" > "$work/utf8.out"; check "UTF-8 status" 0 $?
check "UTF-8 place line" "$montreal LATITUDE    LONGITUDE " "$(place_line "$work/utf8.out")"
iconv -f UTF-8 -t UTF-8 "$work/utf8.out" > /dev/null 2>&1 && pass || fail "the listing is not UTF-8"
check "UTF-8 answer echoed" "? MONTRÉAL, QUÉBEC" "$(grep -a '^? MONTR' "$work/utf8.out")"
env -i LANG=C.UTF-8 "$kivron" < <(cat "$work/utf8.txt") | cmp -s - "$work/utf8.out" \
  && pass || fail "UTF-8 from a pipe differs"

# The printer gets the PC codes: É is 0x90, and iconv -f CP437 reads the file back.
env -i LANG=C.UTF-8 KIVRON_PRINTER="$work/utf8.prn" "$kivron" < "$work/utf8-printer.txt" > /dev/null
check "printer status" 0 $?
grep -aq $'MONTR\x90AL, QU\x90BEC' "$work/utf8.prn" && pass || fail "the printer did not get PC codes"
check "printer read with iconv" "$montreal LATITUDE    LONGITUDE " \
  "$(iconv -f CP437 -t UTF-8 "$work/utf8.prn" | place_line /dev/stdin)"

# A character that the PC set lacks is left out of the answer, as when it is typed (with a beep).
printf 'S\nK\xe2\x82\xacLN, DE\n50.9\n-7\n' | env -i LANG=C.UTF-8 "$kivron" > "$work/euro.out"
check "no PC character" "KLN, DE                        LATITUDE    LONGITUDE " \
  "$(place_line "$work/euro.out")"

# The C locale: the bytes are the PC codes and pass unchanged both ways, as ever.
printf 'S\nMONTR\x90AL, QU\x90BEC\n45.5\n73.6\n' | env -i LANG=C "$kivron" > "$work/c.out"
check "C locale status" 0 $?
check "C locale place line" $'MONTR\x90AL, QU\x90BEC               LATITUDE    LONGITUDE ' \
  "$(place_line "$work/c.out")"

# The locale of the options as the environment names it: a UTF-8 place is one character for
# each of its letters where the locale is UTF-8 (and installed), one for each byte elsewhere:
# the place line, padded to its column, is a byte longer under UTF-8.
while read -r expected settings; do
  check "options under $settings" "$expected" "$(env -i $settings "$kivron" \
    --place 'MÜNCHEN, DE' --latitude 48 --longitude -11 | grep LATITUDE | head -n 1 | wc -c)"
done <<'LOCALES'
55 LANG=C.UTF-8
55 LC_CTYPE=C.utf8 LANG=C
54 LANG=C
54 LANG=POSIX
54 LC_ALL=C LANG=C.UTF-8
54 LANG=xx_YY.UTF-8
LOCALES

finish
