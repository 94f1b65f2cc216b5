#!/usr/bin/env bash
# Packs a game for players on Linux into one tarball that runs wherever it is unpacked. The top
# folder is the game folder: the engine looks for its game next to its own executable, so the
# executable sits beside Content/, Data/, Logs/ and lib/ (libsndfile), with a launcher, a desktop entry, a README for
# players and the licences of the libraries inside. Named after the game (Content/Game.xml's
# Name, else its folder); the demo is packed as tovik-<version>.
# Usage: make-dist.sh SOURCE_ROOT OUTPUT_FOLDER VERSION BUILD [GAME_FOLDER]
# BUILD is the build folder whose engine goes in (make dist-linux uses the static one).
set -euo pipefail
SOURCE=$(cd "$1" && pwd) OUT=$2 VERSION=$3 BUILD=$(cd "$4" && pwd) GAME=${5:-$1/game}
GAME=$(cd "$GAME" && pwd)
ENGINE=$BUILD/tovik FONT=$BUILD/game/Content/Fonts/Font.pcx BUILT_FONTS=()
[ -f "$GAME/Content/Lua/Game/Game.lua" ] || { echo "$GAME has no Content/Lua/Game/Game.lua: not a game folder" >&2; exit 1; }
eval "$(python3 "$SOURCE/scripts/dist/game-info.py" "$GAME")"
machine=$(uname -m | sed 's/amd64/x86_64/')
if [ "$GAME" = "$SOURCE/game" ]; then
  NAME="tovik-$VERSION-linux-$machine" EXE=tovik TITLE="The Tovik demo game" GAME_VERSION=$VERSION
  # The title screen's TrueType face, which the build copies beside the default font.
  BUILT_FONTS=("$BUILD/game/Content/Fonts/DejaVuSans.ttf:fonts-dejavu-core")
elif [ -n "$file" ]; then
  NAME="$file${version:+-$version}-linux-$machine" EXE=$file TITLE=$title GAME_VERSION=$version
else
  NAME="$(basename "$GAME")-linux-$machine" EXE=tovik TITLE=$(basename "$GAME") GAME_VERSION=""
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
STAGE="$OUT/$NAME"
rm -rf "$STAGE" "$OUT/$NAME.tar.gz"
mkdir -p "$STAGE"
bash "$SOURCE/scripts/dist/stage-game.sh" "$GAME" "$STAGE" "$FONT" "$SOURCE/scripts/dist/licences-linux.txt" "${BUILT_FONTS[@]}"
# Without the debugging sections, which players have no use for (the symbols stay).
strip --strip-debug -o "$STAGE/$EXE" "$ENGINE"
# libsndfile is under the LGPL: a shared library in lib/, found through the executable's run path
# $ORIGIN/lib, that players may replace with their own build of it.
mkdir -p "$STAGE/lib"
strip --strip-debug -o "$STAGE/lib/libsndfile.so.1" "$BUILD/lib/libsndfile.so.1"
# The newest C library version the executable asks for is what a player's system needs.
GLIBC=$(objdump -T "$ENGINE" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
sed "s/@EXE@/$EXE/g" "$SOURCE/scripts/dist/tovik.sh" > "$STAGE/$EXE.sh"
# Sed replacements of the game's own words: & and the separator taken literally.
quote() { printf '%s' "$1" | sed -e 's/[&|\\]/\\&/g'; }
sed -e "s|@EXE@|$EXE|g" -e "s|@TITLE@|$(quote "$TITLE")|g" "$SOURCE/scripts/dist/tovik.desktop" > "$STAGE/$EXE.desktop"
[ -n "$icon" ] && echo "Icon=$icon" >> "$STAGE/$EXE.desktop"
sed -e "s|@EXE@|$EXE|g" -e "s|@TITLE@|$(quote "$TITLE")|g" -e "s|@VERSION@|$VERSION|g" -e "s|@GLIBC@|$GLIBC|g" \
  -e "s|@GAME_VERSION@|$(quote "${GAME_VERSION:+ $GAME_VERSION}")|g" "$SOURCE/scripts/dist/README.txt" > "$STAGE/README.txt"
chmod 755 "$STAGE/$EXE" "$STAGE/$EXE.sh"

tar -C "$OUT" --sort=name --owner=0 --group=0 --numeric-owner --mtime="2000-01-01 00:00:00" -czf "$OUT/$NAME.tar.gz" "$NAME"
rm -rf "$STAGE"
echo "$OUT/$NAME.tar.gz"
