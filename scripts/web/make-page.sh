#!/usr/bin/env bash
# Writes a game's web page: OUT/<name>-web/ with index.html, the page's script, the engine
# (tovik.js, tovik.wasm), the game packed for the page's virtual file system (game.data and its
# loader game-data.js), the game's icon and the licences of the libraries inside. Playable from
# any static web server. Named after Content/Game.xml's Name and Version like the other packages
# (glowberry-1.2-web), else after the game folder; the page's title is the Name (else "Tovik").
# The page holds what players get of the game, staged as for every package (scripts/dist/
# stage-game.sh); --with-tests adds the game's Tests/ and recordings, for playing a recording in
# the page (index.html?replay=Tests/x.rec). Prints the page's folder.
#   scripts/web/make-page.sh [--with-tests] WEB_BUILD GAME_FOLDER OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
with_tests=
if [ "${1:-}" = --with-tests ]; then
  with_tests=1
  shift
fi
usage="usage: make-page.sh [--with-tests] WEB_BUILD GAME_FOLDER OUT"
build=$(cd "${1:?$usage}" && pwd)
game=$(cd "${2:?$usage}" && pwd)
out=${3:?$usage}
[ -f "$game/Content/Lua/Game/Game.lua" ] || { echo "make-page.sh: $game is not a game folder (no Content/Lua/Game/Game.lua)" >&2; exit 2; }
for f in tovik.js tovik.wasm; do
  [ -f "$build/$f" ] || { echo "make-page.sh: $build/$f is missing: run make build-web first" >&2; exit 2; }
done
eval "$(python3 "$SOURCE/scripts/dist/game-info.py" "$game")"
if [ -n "$file" ]; then
  name="$file${version:+-$version}-web"
else
  name="$(basename "$game")-web"
fi
font=$build/game/Content/Fonts/Font.pcx
page=$out/$name
mkdir -p "$out"
rm -rf "$page.tmp"
mkdir -p "$page.tmp"
# What players get of the game, as in the other packages; the licences are the page's own files,
# and Logs/ is made by the page.
stage=$page.tmp/stage
bash "$SOURCE/scripts/dist/stage-game.sh" "$game" "$stage" "$font" "$SOURCE/scripts/dist/licences-web.txt"
mv "$stage/Licences" "$page.tmp/Licences"
rm -rf "$stage/Logs"
if [ -n "$with_tests" ]; then
  [ -d "$game/Tests" ] && cp -r "$game/Tests" "$stage/"
  (cd "$game" && find Content Data -name '*.rec' -type f 2> /dev/null) | while read -r recording; do
    mkdir -p "$stage/$(dirname "$recording")"
    cp "$game/$recording" "$stage/$recording"
  done
fi
# The packer reminds of a link option on its error stream every time: shown only when it fails.
if ! packed=$(cd "$page.tmp" && python3 /usr/share/emscripten/tools/file_packager.py game.data \
  --preload "stage@/game" --js-output=game-data.js 2>&1); then
  echo "$packed" >&2
  exit 1
fi
rm -rf "$stage"
cp "$build/tovik.js" "$build/tovik.wasm" "$HERE/page/page.js" "$page.tmp/"
# The title and the icon link in the page's HTML: the game's words escaped for HTML, then for sed.
html() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
quote() { printf '%s' "$1" | sed -e 's/[&|\\]/\\&/g'; }
icon_link='data:,'
if [ -n "$icon" ]; then
  cp "$game/$icon" "$page.tmp/icon.png"
  icon_link='icon.png'
fi
sed -e "s|@TITLE@|$(quote "$(html "${title:-Tovik}")")|" -e "s|@ICON@|$icon_link|" "$HERE/page/index.html" > "$page.tmp/index.html"
rm -rf "$page"
mv "$page.tmp" "$page"
echo "$page"
