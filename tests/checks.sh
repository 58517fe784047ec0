# The shell tests' tally, sourced by each: pass and fail count the checks, check compares an
# expected text with the actual one, finish prints the tally and ends with the suite's status.
failures=0
passes=0

pass() { passes=$((passes + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then pass; else fail "$1: expected [$2], got [$3]"; fi
}
finish() {  # the last command of a suite: its status is the suite's
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
