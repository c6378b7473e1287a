#!/usr/bin/env bash
# Remakes the pictures in docs/shots/ with the game itself: each is a scripted
# run in a 1280x720 window (assets/scripts/shots/) that writes its frame with
# the script's screenshot line. Run by hand after a change to the look; needs
# a display (starts Xvfb when there is none) and a built game (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
GAME=${GAME:-build/app/offroad/offroad}
[[ -x "$GAME" ]] || { echo "screenshots: build the game first (scripts/build.sh)"; exit 1; }
if [[ -z "${DISPLAY:-}" ]]; then
  Xvfb :93 -screen 0 1280x720x24 >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB' EXIT
  export DISPLAY=:93
  sleep 1
fi
mkdir -p docs/shots
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"; [[ -n "${XVFB:-}" ]] && kill $XVFB' EXIT
shot() {  # name, store file or "" for a new player
  local store=()
  [[ -n "$2" ]] && store=(--load-store "$2")
  rm -rf "$DATA/$1"
  "$GAME" --strict --dt 0.0333 --data-dir "$DATA/$1" --services assets/services/offline.json "${store[@]}" \
    --script "assets/scripts/shots/$1.txt" >/dev/null 2>"$DATA/$1.log" || { cat "$DATA/$1.log"; exit 1; }
  echo "docs/shots/$1.png"
}
shot first-screen ""
shot driving assets/scripts/first-drive.json
shot shop assets/scripts/economy.json
shot garage assets/scripts/shots/two-cars.json
shot mission assets/scripts/missions.json
shot night assets/scripts/shots/night.json
shot customised-garage assets/scripts/shots/customised.json
shot cabin assets/scripts/shots/customised.json
shot settings assets/scripts/first-drive.json
shot debug-tuning assets/scripts/shots/debug-mode.json
shot debug-telemetry assets/scripts/shots/debug-mode.json
shot paint assets/scripts/shots/customised.json
