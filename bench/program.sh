# Sourced by the bench scripts: `bench_program NAME` sets `kivron` to the program to measure,
# KIVRON_BENCH_BINARY when it is set, otherwise the kivron target built as CMake builds it by
# default (RelWithDebInfo, without the tests) in `$build`, its log in `$work`. On a failed
# build it says so in NAME's words and returns 1: the script then has nothing to measure.
bench_program() {
  if [ -n "${KIVRON_BENCH_BINARY:-}" ]; then
    kivron=$KIVRON_BENCH_BINARY
    return 0
  fi
  kivron=$build/kivron
  echo "building kivron (RelWithDebInfo) in $build" >&2
  if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVRON_TESTS=OFF \
      >"$work/build.log" 2>&1 ||
    ! cmake --build "$build" --target kivron -j "$(nproc)" >>"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "$1: the build failed, nothing measured" >&2
    return 1
  fi
}
