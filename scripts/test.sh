#!/usr/bin/env bash
# Sets up, builds and runs every test suite twice: the normal build, then a
# second build (clang, AddressSanitizer and UndefinedBehaviorSanitizer, no
# benchmarks) in build-asan/, which also keeps the code compiling with a
# second compiler. OFFROAD_SANITIZED_SUITE=0 skips the second.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
sanitized=${OFFROAD_SANITIZED_SUITE:-1}
asan_dir=${ASAN_BUILD_DIR:-build-asan}
if [[ "$sanitized" != 0 ]]; then
  BUILD_DIR="$asan_dir" scripts/build.sh -DCMAKE_CXX_COMPILER=clang++-14 -DOFFROAD_SANITIZE=address,undefined \
    -DOFFROAD_BENCH=OFF
fi
# The window tests draw into a real window: without a display, one Xvfb
# serves the whole run and is stopped by its process id afterwards.
xvfb_pid=""
stop_xvfb() { if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi; }
trap stop_xvfb EXIT
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
  if [[ -s "$displayfile" ]]; then
    export DISPLAY=":$(tr -d '[:space:]' <"$displayfile")"
    echo "test: Xvfb on $DISPLAY (pid $xvfb_pid)"
  else
    echo "test: Xvfb did not start; the window tests will skip" >&2
  fi
  rm -f "$displayfile"
fi
# Mesa's software renderer would take every core in each of the parallel tests.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
status=0
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 || status=1
if [[ "$sanitized" != 0 ]]; then
  echo "test: the suite under AddressSanitizer and UndefinedBehaviorSanitizer ($asan_dir)"
  # Any report fails its test; the system libraries' own leaks (D-Bus, reached
  # through SDL) are not ours to mend. Mesa's software driver is kept loaded:
  # unloaded before the leak check, what it still holds could be neither
  # named nor told reachable.
  dri=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
  LD_PRELOAD="${dri}${LD_PRELOAD:+:$LD_PRELOAD}" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$asan_dir" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 || status=1
fi
exit $status
