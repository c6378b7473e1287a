#!/usr/bin/env bash
# Redraws the car and toy pictures (assets/resources/Pictures/) from their
# models with the game's renderer. Run by hand after changing a car or toy
# model (app/modelgen); needs a display (starts Xvfb when there is none) and
# a build (scripts/build.sh). A window test holds the committed pictures to
# what this draws.
set -euo pipefail
cd "$(dirname "$0")/.."
TOOL=${TOOL:-build/app/picturegen/picturegen}
[[ -x "$TOOL" ]] || { echo "pictures: build first (scripts/build.sh)"; exit 1; }
if [[ -z "${DISPLAY:-}" ]]; then
  Xvfb :94 -screen 0 1280x720x24 >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB' EXIT
  export DISPLAY=:94
  sleep 1
fi
"$TOOL" assets
