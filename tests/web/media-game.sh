#!/usr/bin/env bash
# Makes the media gallery's game folder OUT from LINUX_GAME (its engine and font), the gallery's
# script and the media fixtures (tests/media/make_fixtures.py), with the list of their files.
#   media-game.sh LINUX_GAME OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$2
rm -rf "$out"
cp -r "$1" "$out"
rm -f "$out/Logs/"*.log
cp "$here/media/Game.lua" "$out/Content/Lua/Game/Game.lua"
mkdir -p "$out/Data/Media" "$out/Data/Decoded"
# Debian's Python, which has Pillow.
/usr/bin/python3 "$here/../media/make_fixtures.py" "$out/Data/Media" > /dev/null
{
  echo "return {"
  echo "    images = {"; awk '{printf "        \"%s\",\n", $1}' "$out/Data/Media/images.txt"; echo "    },"
  echo "    sounds = {"; awk '{printf "        \"%s\",\n", $1}' "$out/Data/Media/sounds.txt"; echo "    },"
  echo "}"
} > "$out/Content/Lua/Game/List.lua"
# Only the files the gallery loads: the reference decodes stay out of the page.
# The page's packer leaves out empty folders.
echo "The gallery writes each sound it loaded here." > "$out/Data/Decoded/README.txt"
find "$out/Data/Media" -type f \( -name '*.rgba' -o -name '*.pcm' -o -name '*.txt' \) -delete
