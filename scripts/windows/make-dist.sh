#!/usr/bin/env bash
# Packs a game for players on Windows into one zip that runs wherever it is unpacked: the top
# folder is the game folder, with the executable beside Content/, Data/ and Logs/ (the engine
# finds its game next to its own executable), a README for players and the licences of the
# libraries inside. Named after the game (Content/Game.xml's Name, else its folder); the demo is
# packed as tovik-<version>. A game's Icon becomes the executable's icon, and so its window's.
# Usage: make-dist.sh SOURCE_ROOT OUTPUT_FOLDER VERSION WINDOWS_BUILD [GAME_FOLDER]
set -euo pipefail
SOURCE=$(cd "$1" && pwd) OUT=$2 VERSION=$3 BUILD=$(cd "$4" && pwd) GAME=${5:-$1/game}
GAME=$(cd "$GAME" && pwd)
ENGINE=$BUILD/tovik.exe FONT=$BUILD/game/Content/Fonts/Font.pcx BUILT_FONTS=()
[ -f "$GAME/Content/Lua/Game/Game.lua" ] || { echo "$GAME has no Content/Lua/Game/Game.lua: not a game folder" >&2; exit 1; }
eval "$(python3 "$SOURCE/scripts/dist/game-info.py" "$GAME")"
if [ "$GAME" = "$SOURCE/game" ]; then
  NAME="tovik-$VERSION-windows-x86_64" EXE=tovik TITLE="The Tovik demo game" GAME_VERSION=$VERSION
  # The title screen's TrueType face, which the build copies beside the default font.
  BUILT_FONTS=("$BUILD/game/Content/Fonts/DejaVuSans.ttf:fonts-dejavu-core")
elif [ -n "$file" ]; then
  NAME="$file${version:+-$version}-windows-x86_64" EXE=$file TITLE=$title GAME_VERSION=$version
else
  NAME="$(basename "$GAME")-windows-x86_64" EXE=tovik TITLE=$(basename "$GAME") GAME_VERSION=""
fi
if [ -n "$icon" ]; then
  # An icon file holding the PNG picture as it is (Windows reads PNG entries since Vista), and a
  # resource script naming it; the engine is linked again with it.
  mkdir -p "$BUILD/dist-icon"
  python3 - "$GAME/$icon" "$BUILD/dist-icon/icon.ico" <<'EOP'
import struct, sys
png = open(sys.argv[1], "rb").read()
width, height = struct.unpack(">II", png[16:24])
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
open(sys.argv[2], "wb").write(struct.pack("<HHH", 0, 1, 1) + entry + png)
EOP
  printf 'allegro_icon ICON "%s"\n' "$BUILD/dist-icon/icon.ico" > "$BUILD/dist-icon/icon.rc.new"
  # Rewritten only when it changes, so that an unchanged icon links nothing again; the icon itself
  # is not seen by the build, so its time is passed on to the script.
  if ! cmp -s "$BUILD/dist-icon/icon.rc.new" "$BUILD/dist-icon/icon.rc"; then
    mv "$BUILD/dist-icon/icon.rc.new" "$BUILD/dist-icon/icon.rc"
  else
    rm "$BUILD/dist-icon/icon.rc.new"
    touch -r "$BUILD/dist-icon/icon.ico" "$BUILD/dist-icon/icon.rc"
  fi
  cmake --build "$BUILD" --target tovik-with-icon >&2
  ENGINE=$BUILD/tovik-with-icon.exe
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
STAGE="$OUT/$NAME"
rm -rf "$STAGE" "$OUT/$NAME.zip"
mkdir -p "$STAGE"
bash "$SOURCE/scripts/dist/stage-game.sh" "$GAME" "$STAGE" "$FONT" "$SOURCE/scripts/windows/licences.txt" "${BUILT_FONTS[@]}"
# Without the debugging sections, which players have no use for (the symbols stay).
x86_64-w64-mingw32-strip --strip-debug -o "$STAGE/$EXE.exe" "$ENGINE"
# Windows line ends for the players' text files, which Notepad opens.
for licence in "$STAGE"/Licences/*.txt; do sed -i 's/$/\r/' "$licence"; done
quote() { printf '%s' "$1" | sed -e 's/[&|\\]/\\&/g'; }
sed -e "s|@VERSION@|$VERSION|g" -e "s|@GAME@|$(quote "$TITLE")|g" -e "s|@EXE@|$EXE|g" \
  -e "s|@GAME_VERSION@|$(quote "${GAME_VERSION:+ $GAME_VERSION}")|g" -e 's/$/\r/' \
  "$SOURCE/scripts/windows/README.txt" > "$STAGE/README.txt"
# The zip's entries in name order with fixed times, so the same input gives the same zip.
find "$STAGE" -exec touch -h -d "2000-01-01 00:00:00" {} +
(cd "$OUT" && find "$NAME" | LC_ALL=C sort | zip -q -X "$NAME.zip" -@)
rm -rf "$STAGE"
echo "$OUT/$NAME.zip"
