#!/usr/bin/env bash
# Packs a game for Windows into one zip that runs wherever it is unpacked: the top folder is the
# game folder, with tovik.exe beside Content/, Data/ and Logs/ (the engine finds its game next to
# its own executable), the docs, the tools and a README for players.
# Usage: make-dist.sh SOURCE_ROOT OUTPUT_FOLDER VERSION ENGINE FONT DATA_TOOL TEST_TOOL [GAME_FOLDER]
# GAME_FOLDER is the game to pack (default: the demo game); the zip is named after its folder.
set -euo pipefail
SOURCE=$1 OUT=$2 VERSION=$3 ENGINE=$4 FONT=$5 DATA_TOOL=$6 TEST_TOOL=$7 GAME=${8:-$1/game}
GAME=$(cd "$GAME" && pwd)
if [ "$GAME" = "$(cd "$SOURCE/game" && pwd)" ]; then
  NAME="tovik-$VERSION-windows-x86_64" TITLE="The Tovik demo game"
else
  NAME="$(basename "$GAME")-windows-x86_64" TITLE="$(basename "$GAME")"
fi
[ -f "$GAME/Content/Lua/Game/Game.lua" ] || { echo "$GAME has no Content/Lua/Game/Game.lua: not a game folder" >&2; exit 1; }
STAGE="$OUT/$NAME"
rm -rf "$STAGE" "$OUT/$NAME.zip"
mkdir -p "$STAGE"
cp -r "$GAME/." "$STAGE/"
# What a run leaves in a game folder is not shipped: logs, and the Linux executable and launchers.
rm -rf "$STAGE/Logs" "$STAGE/tovik" "$STAGE/tovik.sh" "$STAGE/tovik.desktop" "$STAGE/tovik.exe"
mkdir -p "$STAGE/Logs" "$STAGE/tools" "$STAGE/docs"
# A game that brings no font gets the default one.
if [ ! -f "$STAGE/Content/Fonts/Font.pcx" ]; then
  mkdir -p "$STAGE/Content/Fonts"
  cp "$FONT" "$STAGE/Content/Fonts/Font.pcx"
fi
cp "$ENGINE" "$STAGE/tovik.exe"
cp "$DATA_TOOL" "$STAGE/tools/tovik-data.exe"
cp "$TEST_TOOL" "$STAGE/tools/tovik-test.exe"
cp "$SOURCE"/docs/*.md "$SOURCE/docs/tovik.d.lua" "$SOURCE/docs/tovik.luacheckrc" "$STAGE/docs/"
for picture in "$SOURCE"/docs/*.png; do [ -f "$picture" ] && cp "$picture" "$STAGE/docs/"; done
# Windows line ends for the players' README, which Notepad opens.
sed -e "s/@VERSION@/$VERSION/g" -e "s/@GAME@/$TITLE/g" -e 's/$/\r/' \
  "$SOURCE/scripts/windows/README.txt" > "$STAGE/README.txt"
# The zip's entries in name order with fixed times, so the same input gives the same zip.
find "$STAGE" -exec touch -h -d "2000-01-01 00:00:00" {} +
(cd "$OUT" && find "$NAME" | LC_ALL=C sort | zip -q -X "$NAME.zip" -@)
echo "$OUT/$NAME.zip"
