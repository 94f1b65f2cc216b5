#!/usr/bin/env bash
# Packs the game maker's kit, which players' packages leave out: the guide and the API reference,
# the editor stub and the luacheck standard, and tovik-test and tovik-data for Linux and Windows.
# Usage: make-kit.sh SOURCE_ROOT OUTPUT_FOLDER VERSION LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
SOURCE=$(cd "$1" && pwd) OUT=$2 VERSION=$3 LINUX=$(cd "$4" && pwd) WINDOWS=$(cd "$5" && pwd)
NAME="tovik-kit-$VERSION"
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
STAGE="$OUT/$NAME"
rm -rf "$STAGE" "$OUT/$NAME.zip"
mkdir -p "$STAGE/docs" "$STAGE/linux" "$STAGE/windows"
cp "$SOURCE"/docs/*.md "$SOURCE/docs/tovik.d.lua" "$SOURCE/docs/tovik.luacheckrc" "$STAGE/docs/"
for picture in "$SOURCE"/docs/*.png; do [ -f "$picture" ] && cp "$picture" "$STAGE/docs/"; done
# Without their debugging sections (the symbols stay).
for tool in tovik-test tovik-data; do
  strip --strip-debug -o "$STAGE/linux/$tool" "$LINUX/$tool"
  x86_64-w64-mingw32-strip --strip-debug -o "$STAGE/windows/$tool.exe" "$WINDOWS/$tool.exe"
done
# tovik-test loads sounds through libsndfile, shared (LGPL): linux/lib/, its run path.
mkdir -p "$STAGE/linux/lib"
strip --strip-debug -o "$STAGE/linux/lib/libsndfile.so.1" "$LINUX/lib/libsndfile.so.1"
chmod 755 "$STAGE"/linux/tovik-*
# The tools hold the engine's libraries: their licences, as in the players' packages.
mkdir -p "$STAGE/Licences"
cat "$SOURCE/scripts/dist/licences-linux.txt" "$SOURCE/scripts/windows/licences.txt" | grep -v '^#' | sort -u |
  while read -r package; do cp "/usr/share/doc/$package/copyright" "$STAGE/Licences/$package.txt"; done
cat > "$STAGE/README.txt" <<TXT
The Tovik $VERSION game maker's kit.

    docs/                   the guide and the API reference (Markdown), tovik.d.lua (a stub for
                            the Lua language server) and tovik.luacheckrc (the luacheck standard:
                            luacheck --config docs/tovik.luacheckrc Content/Lua)
    linux/, windows/        tovik-test, the headless runner for a game's Lua tests
                            (tovik-test --folder path/to/mygame), and tovik-data, state, map and
                            tile sheet files as JSON and back (tovik-data dump FILE | build JSON
                            OUT | check FILE)
    linux/lib/              libsndfile.so.1, which tovik-test loads sounds with: libsndfile is
                            under the LGPL (Licences/libsndfile1.txt), and a build of your own
                            of the same version (1.x) may replace this file
    Licences/               the licences of the libraries inside the tools
TXT
find "$STAGE" -exec touch -h -d "2000-01-01 00:00:00" {} +
(cd "$OUT" && find "$NAME" | LC_ALL=C sort | zip -q -X "$NAME.zip" -@)
rm -rf "$STAGE"
echo "$OUT/$NAME.zip"
