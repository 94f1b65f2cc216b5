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
  libfreetype-dev fonts-dejavu-core
  xvfb xdotool x11-apps imagemagick sox python3-pil
  lua5.1 lua-check
  clang libclang-rt-14-dev dpkg-dev
  # what Allegro needs when make dist-linux builds it from source (X11 and ALSA stay the system's), xprop
  libasound2-dev libxext-dev libxcursor-dev libxpm-dev libxxf86vm-dev x11-utils
)
if [ "${1:-}" = --windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 zip unzip icoutils)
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
# Another package manager at work (unattended upgrades, a second install) holds dpkg's lock: wait
# for it rather than fail, up to TOVIK_APT_LOCK_WAIT seconds (10 minutes).
wait_seconds=${TOVIK_APT_LOCK_WAIT:-600}
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@"; }
# The lists' lock that update takes is not covered by that option: while it is held, try again
# until the same time; any other failure stops at once.
deadline=$((SECONDS + wait_seconds))
until said=$(apt_get update -qq 2>&1); do
  if ! grep -qi "could not get lock" <<<"$said" || [ "$SECONDS" -ge "$deadline" ]; then
    printf '%s\n' "$said" >&2
    exit 1
  fi
  echo "install-deps.sh: another package manager holds apt's lists; trying again in 10 s" >&2
  sleep 10
done
[ -n "$said" ] && printf '%s\n' "$said" >&2
apt_get install -y -qq "${missing[@]}"
