#!/usr/bin/env bash
# Writes a game's web page: OUT/<game>-web/ with index.html, the page's script, the engine
# (tovik.js, tovik.wasm) and the game folder packed for the page's virtual file system
# (game.data and its loader game-data.js). Playable from any static web server.
#   scripts/web/make-page.sh WEB_BUILD GAME_FOLDER OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: make-page.sh WEB_BUILD GAME_FOLDER OUT}" && pwd)
game=$(cd "${2:?usage: make-page.sh WEB_BUILD GAME_FOLDER OUT}" && pwd)
out=${3:?usage: make-page.sh WEB_BUILD GAME_FOLDER OUT}
[ -f "$game/Content/Lua/Game/Game.lua" ] || { echo "make-page.sh: $game is not a game folder (no Content/Lua/Game/Game.lua)" >&2; exit 2; }
for f in tovik.js tovik.wasm; do
  [ -f "$build/$f" ] || { echo "make-page.sh: $build/$f is missing: run make build-web first" >&2; exit 2; }
done
font=$build/game/Content/Fonts/Font.pcx
page=$out/$(basename "$game")-web
mkdir -p "$out"
rm -rf "$page.tmp"
mkdir -p "$page.tmp"
# The game folder as the engine sees it on the desktop: the default font beside the game's own
# files (a game folder of its own may lack it), without the desktop's executables and old logs (the page makes
# Logs/; the packer leaves out hidden files).
stage=$page.tmp/stage
mkdir -p "$stage"
cp -a "$game/." "$stage/"
rm -rf "$stage/Logs" "$stage/tovik" "$stage/tovik.exe" "$stage"/*.dll
mkdir -p "$stage/Content/Fonts"
[ -f "$stage/Content/Fonts/Font.pcx" ] || cp "$font" "$stage/Content/Fonts/Font.pcx"
# The packer reminds of a link option on its error stream every time: shown only when it fails.
if ! packed=$(cd "$page.tmp" && python3 /usr/share/emscripten/tools/file_packager.py game.data \
  --preload "stage@/game" --js-output=game-data.js 2>&1); then
  echo "$packed" >&2
  exit 1
fi
rm -rf "$stage"
cp "$build/tovik.js" "$build/tovik.wasm" "$HERE/page/index.html" "$HERE/page/page.js" "$page.tmp/"
rm -rf "$page"
mv "$page.tmp" "$page"
echo "$page"
