#!/usr/bin/env bash
# Sets up, builds and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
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
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 300
