#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing,
# so a machine that has them all goes straight on.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  # sound: OpenAL Soft plays it; the clip generator encodes Ogg Vorbis
  libopenal-dev libvorbis-dev libogg-dev
  # models: glTF through tinygltf
  libtinygltf-dev
  # the window: SDL2, OpenGL through libepoxy (Mesa's software renderer where
  # there is no GPU), text shaping, fonts for every language, and Xvfb for
  # the window tests on machines without a screen
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libfreetype-dev libharfbuzz-dev libfribidi-dev libimgui-dev
  fonts-dejavu-core fonts-lohit-deva fonts-wqy-microhei xvfb xauth
  # the HUD's icons are glyphs of this font
  fonts-material-design-icons-iconfont
  # the second build of the suite (and the fuzz targets): clang with its
  # sanitizer runtimes
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
