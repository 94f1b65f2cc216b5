#!/usr/bin/env bash
# Makes a new game folder that runs at once: the engine, the default font, default options, an
# empty controls file, Logs/ and a commented starter Game.lua.
# Usage: tools/new-game.sh DIR [BUILD]   (BUILD: the build folder, default build/; a Windows
# build's folder gives a game folder with tovik.exe)
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 DIR [BUILD]" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"
build="${2:-$root/build}"
built="$build/game"
# The Windows build's folder holds tovik.exe instead.
engine=tovik
[ -f "$built/tovik.exe" ] && engine=tovik.exe
if [ ! -x "$built/$engine" ] || [ ! -f "$built/Content/Fonts/Font.pcx" ]; then
    echo "$built has no built engine: run 'make build' first" >&2
    exit 1
fi
if [ -e "$target/Content/Lua/Game/Game.lua" ]; then
    echo "$target already holds a game (Content/Lua/Game/Game.lua); nothing changed" >&2
    exit 1
fi
mkdir -p "$target/Content/Lua/Game" "$target/Content/Fonts" "$target/Data/Game" "$target/Logs"
cp "$built/$engine" "$target/$engine"
cp "$built/Content/Fonts/Font.pcx" "$target/Content/Fonts/Font.pcx"
# The options the engine reads at start: the two blending switches, both on.
cp "$root/game/Data/Game/Options.state" "$target/Data/Game/Options.state"
printf '<?xml version="1.0" ?>\n<Controls />\n' > "$target/Data/Game/Controls.xml"
cp "$root/tools/starter/Game.lua" "$target/Content/Lua/Game/Game.lua"
echo "made $target: run $target/$engine"
