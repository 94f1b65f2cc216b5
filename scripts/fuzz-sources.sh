#!/usr/bin/env bash
# Fetches the Debian sources of the libraries the file loaders hand bytes to (the XML parser,
# the library's font loaders, FreeType, the PNG library, libjpeg-turbo and libsndfile), so the fuzz targets
# can compile them with the sanitizers and coverage. Safe to run again.
#   scripts/fuzz-sources.sh DIR   (the sources end up in DIR/<package>/)
set -euo pipefail
dir=${1:?usage: fuzz-sources.sh DIR}
packages=(tinyxml allegro4.4 freetype libpng1.6 libjpeg-turbo libsndfile)
mkdir -p "$dir"
cd "$dir"
# Each package unpacks into DIR/<package>/ (a marker file says it is complete).
need=()
for p in "${packages[@]}"; do
  [ -f "$p/.unpacked" ] || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Source entries for the same suites as the binary ones, in a file of their own.
list=/etc/apt/sources.list.d/tovik-fuzz-src.sources
if [ ! -f "$list" ]; then
  $sudo tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq
fi
command -v dpkg-source >/dev/null || $sudo apt-get install -y -qq dpkg-dev
# The mirror here may lack a package's Debian patch archive: the download then keeps what it got,
# and a package without its patches is unpacked from the upstream archive alone.
for p in "${need[@]}"; do
  apt-get source -qq --download-only "$p" || true
  rm -rf "$p"
  mkdir "$p"
  dsc=$(ls "${p}"_*.dsc 2>/dev/null | head -1 || true)
  orig=$(ls "${p}"_*.orig.tar.* | head -1)
  if [ -n "$dsc" ] && dpkg-source -x --no-check "$dsc" "$p.tmp" >/dev/null 2>&1; then
    rm -rf "$p" && mv "$p.tmp" "$p"
  else
    rm -rf "$p.tmp"
    tar -xf "$orig" -C "$p" --strip-components=1
  fi
  touch "$p/.unpacked"
done
