#!/usr/bin/env bash
# Makes a game folder OUT as a game maker has it: Content/Game.xml names the game "Glow & Berry",
# version 1.2, with an icon and the frame-rate line hidden; it fills the picture blue and logs
# "drawn" once it has drawn ten frames. Beside what players get, it holds what they must not:
# Tests/, a recording, tools/, docs/ and old logs.
#   named-game.sh OUT
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out/Content/Lua/Game" "$out/Data/Game" "$out/Tests" "$out/tools" "$out/docs" "$out/Logs"
cat > "$out/Content/Lua/Game/Game.lua" <<'EOS'
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end
Core = {}
local frames = 0
function Core.Initialize(core) end
function Core.Update(core) end
function Core.Draw(core, target)
    target:DrawPrimitive(Rectangle.Create(0, 0, 639, 479), PrimitiveMode.Filled, Graphics.MakeColor(20, 40, 200))
    frames = frames + 1
    if frames == 10 then Game.Loggy:Write("drawn\n") end
end
EOS
cat > "$out/Content/Game.xml" <<'EOS'
<?xml version="1.0"?>
<Game Name="Glow &amp; Berry" Version="1.2" Icon="Content/Icon.png" ShowFrameRate="false"/>
EOS
# A 16 x 8 icon: opaque red.
python3 - "$out/Content/Icon.png" <<'EOP'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes((255, 0, 0, 255)) * 16 for y in range(8))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 8, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOP
here=$(cd "$(dirname "$0")" && pwd)
cp "$here/game/Data/Game/Controls.xml" "$here/game/Data/Game/Options.state" "$out/Data/Game/"
echo 'return {}' > "$out/Tests/smoke.lua"
echo 'not for players' > "$out/Data/Game/run.rec"
echo 'not for players' > "$out/tools/level-editor.sh"
echo 'not for players' > "$out/docs/notes.md"
echo 'old' > "$out/Logs/Tovik.log"
