#!/usr/bin/env bash
# Sets up, builds and starts the game. Without a display it runs headless and
# plays the first-launch script, printing what happens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
BIN=${BUILD_DIR:-build}/app/offroad/offroad
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] || [[ " $* " == *" --headless "* ]]; then
  DATA=${OFFROAD_DATA_DIR:-$HOME/.local/share/offroad}
  args=(--headless --data-dir "$DATA")
  if [[ -f assets/scripts/first-launch.txt ]]; then args+=(--script assets/scripts/first-launch.txt); fi
  exec "$BIN" "${args[@]}" "$@"
fi
exec "$BIN" "$@"
