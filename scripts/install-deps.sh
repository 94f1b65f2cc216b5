#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
#   scripts/install-deps.sh [--windows|--web]   (--windows: also the mingw-w64 cross compiler and Wine;
#   --web: also emscripten, Chromium and autotools for the web libraries, and the browser tests'
#   driver from npm, tests/web/node_modules)
set -euo pipefail
packages=(
  g++ cmake make pkg-config clang-format ccache
  liballegro4-dev liblua5.1-0-dev libtinyxml-dev libx11-dev
  libpng-dev libjpeg62-turbo-dev libstb-dev libsndfile1-dev libvorbis-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick sox python3-pil
  lua5.1 lua-check
  clang libclang-rt-14-dev dpkg-dev
)
if [ "${1:-}" = --windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 zip unzip)
fi
web_driver() {
  # puppeteer-core at the version of tests/web's lock file; it downloads no browser.
  local here
  here=$(cd "$(dirname "$0")/.." && pwd)/tests/web
  [ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
}
if [ "${1:-}" = --web ]; then
  packages+=(emscripten chromium nodejs autoconf automake libtool autotools-dev python3 gzip)
  trap web_driver EXIT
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
