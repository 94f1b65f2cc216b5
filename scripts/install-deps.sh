#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
#   scripts/install-deps.sh [--windows]   (--windows: also the mingw-w64 cross compiler and Wine)
set -euo pipefail
packages=(
  g++ cmake make pkg-config clang-format ccache
  liballegro4-dev liblua5.1-0-dev libtinyxml-dev libx11-dev
  libpng-dev libjpeg62-turbo-dev libstb-dev libsndfile1-dev libvorbis-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick sox python3-pil
  lua5.1 lua-check
  clang libclang-rt-14-dev dpkg-dev
  # what Allegro needs when make dist-linux builds it from source (X11 and ALSA stay the system's), xprop
  libasound2-dev libxext-dev libxcursor-dev libxpm-dev libxxf86vm-dev x11-utils
)
if [ "${1:-}" = --windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 zip unzip icoutils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
