#!/usr/bin/env bash
# Runs tests/aids_reference_test.py with a Python that has PyEphem (Debian's python3-ephem,
# which the system's own /usr/bin/python3 sees when another python3 comes first on PATH).
# Exits 77, skipped, where none has it.
# Usage: aids_reference_test.sh path/to/kivron
set -u
kivron=${1:?path of the kivron binary}
here=$(cd "$(dirname "$0")" && pwd)
for python in python3 /usr/bin/python3; do
  if command -v "$python" >/dev/null && "$python" -c 'import ephem' 2>/dev/null; then
    exec "$python" "$here/aids_reference_test.py" "$kivron"
  fi
done
echo "skipped: no python3 with PyEphem (python3-ephem; scripts/install-deps installs it)"
exit 77
