#!/usr/bin/env bash
# Packs the engine, the demo game, the docs and the tools into one tarball that runs wherever it is
# unpacked. The top folder of the tarball is the game folder: the engine looks for its game
# next to its own executable, so tovik sits beside Content/, Data/ and Logs/.
# Usage: make-dist.sh SOURCE_ROOT OUTPUT_FOLDER VERSION ENGINE FONT DATA_TOOL [TEST_TOOL]
set -euo pipefail
SOURCE=$1 OUT=$2 VERSION=$3 ENGINE=$4 FONT=$5 DATA_TOOL=$6 TEST_TOOL=${7:-}
NAME="tovik-$VERSION-linux-$(uname -m | sed 's/amd64/x86_64/')"
STAGE="$OUT/$NAME"

rm -rf "$OUT"/tovik-*-linux-*
mkdir -p "$STAGE"
# The demo game as it stands now, whole: whatever its folder holds today goes in.
cp -r "$SOURCE/game/." "$STAGE/"
rm -rf "$STAGE/Logs"
mkdir -p "$STAGE/Logs" "$STAGE/Content/Fonts" "$STAGE/tools" "$STAGE/docs"
cp "$FONT" "$STAGE/Content/Fonts/Font.pcx"
cp "$ENGINE" "$STAGE/tovik"
cp "$DATA_TOOL" "$STAGE/tools/tovik-data"
if [ -n "$TEST_TOOL" ] && [ -f "$TEST_TOOL" ]; then cp "$TEST_TOOL" "$STAGE/tools/tovik-test"; fi
cp "$SOURCE"/docs/*.md "$SOURCE/docs/tovik.d.lua" "$SOURCE/docs/tovik.luacheckrc" "$STAGE/docs/"
for picture in "$SOURCE"/docs/*.png; do [ -f "$picture" ] && cp "$picture" "$STAGE/docs/"; done
cp "$SOURCE/scripts/dist/tovik.sh" "$SOURCE/scripts/dist/tovik.desktop" "$STAGE/"
sed "s/@VERSION@/$VERSION/g" "$SOURCE/scripts/dist/README.txt" > "$STAGE/README.txt"
chmod 755 "$STAGE/tovik" "$STAGE/tovik.sh" "$STAGE"/tools/*

tar -C "$OUT" --sort=name --owner=0 --group=0 --numeric-owner -czf "$OUT/$NAME.tar.gz" "$NAME"
echo "$OUT/$NAME.tar.gz"
