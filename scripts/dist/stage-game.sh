#!/usr/bin/env bash
# Copies what players get of a game into a package's folder: its Content/ and Data/, an empty
# Logs/, the default font when the game brings none, and the licences of the libraries linked
# into the engine. Nothing else of the game folder goes in (its Tests/, recordings, tools, docs,
# logs, executables). Every package is made through here, so each holds the same game.
# Usage: stage-game.sh GAME_FOLDER STAGE FONT LICENCE_LIST [BUILT_FONT:PACKAGE...]
# LICENCE_LIST names one Debian package a line whose copyright file goes in as Licences/NAME.txt.
# A BUILT_FONT is a font file the build puts into its copy of the game's Content/Fonts/ (the demo's
# TrueType face): it goes in when the game folder lacks it, with the licence of the Debian PACKAGE
# it comes from.
set -euo pipefail
GAME=$1 STAGE=$2 FONT=$3 LICENCES=$4
shift 4
mkdir -p "$STAGE/Logs" "$STAGE/Licences"
for part in Content Data; do
  [ -d "$GAME/$part" ] && cp -r "$GAME/$part" "$STAGE/"
done
[ -d "$STAGE/Content" ] || { echo "$GAME has no Content/ folder: not a game folder" >&2; exit 1; }
# Recordings of runs and placeholders that only keep a folder in git are the game maker's.
find "$STAGE" \( -name '*.rec' -o -name '.keep' -o -name '.gitkeep' \) -type f -delete
if [ ! -f "$STAGE/Content/Fonts/Font.pcx" ]; then
  mkdir -p "$STAGE/Content/Fonts"
  cp "$FONT" "$STAGE/Content/Fonts/Font.pcx"
fi
while read -r package; do
  case $package in '' | '#'*) continue ;; esac
  cp "/usr/share/doc/$package/copyright" "$STAGE/Licences/$package.txt"
done < "$LICENCES"
for built in "$@"; do
  file=${built%:*} package=${built##*:}
  [ -f "$STAGE/Content/Fonts/$(basename "$file")" ] && continue
  mkdir -p "$STAGE/Content/Fonts"
  cp "$file" "$STAGE/Content/Fonts/"
  cp "/usr/share/doc/$package/copyright" "$STAGE/Licences/$package.txt"
done
