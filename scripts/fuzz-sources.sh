#!/usr/bin/env bash
# Fetches the Debian sources of the libraries the file loaders hand bytes to (the XML parser,
# the library's font loaders, FreeType, the PNG library, libjpeg-turbo and libsndfile), so the fuzz targets
# can compile them with the sanitizers and coverage. Safe to run again.
#   scripts/fuzz-sources.sh DIR   (the sources end up in DIR/<package>/)
set -euo pipefail
dir=${1:?usage: fuzz-sources.sh DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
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
source "$HERE/debian-source.sh"
add_debian_source_entries
command -v dpkg-source >/dev/null || $sudo apt-get install -y -qq dpkg-dev
for p in "${need[@]}"; do fetch_debian_source . "$p"; done
