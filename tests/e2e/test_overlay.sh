# F10's overlay names the script that cost the most in the last second: a game with one slow object
# script among quick ones, run with --watch; once the overlay has shown for more than a second of
# frames, hiding it leaves its list in Debug.log, headed by the slow object's file.
source "$(dirname "$0")/lib.sh" "$1"
L="$GAME/Content/Lua/Live"
mkdir -p "$L"
cat > "$L/Yard.lua" <<'EOS'
local map = Map.Create(4, 4)
local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(0, 0, 0, 0))
Yard = { Map = map, TileSheet = sheet, Shaders = {}, TileWidth = 16, TileHeight = 16, CameraWidth = 4, CameraHeight = 4 }
function Yard:Initialize(stage) end
EOS
# object NAME LOOPS: an object script that adds up LOOPS numbers a frame.
object() {
    cat > "$L/$1.lua" <<EOS
$1 = {}
function $1:Initialize(box) self.Location = Point.Create(1, 1) self.Width, self.Height = 1, 1 end
function $1:Update() local s = 0 for i = 1, $2 do s = s + i end self.sum = s end
EOS
}
object Slow 20000
object Quick 200
object Brisk 200
game_script <<EOS
$GAME_PRELUDE
Core = {}
local folder = Game.AbsolutePath .. "Content/Lua/Live/"
local stage, frames = nil, 0
function Core.Initialize(core)
    for _, name in ipairs({ "Quick", "Slow", "Brisk" }) do Game:RegisterObject(folder .. name .. ".lua", name) end
    stage = Stage.Create(State.Create(), folder .. "Yard.lua")
    for _, name in ipairs({ "Quick", "Slow", "Brisk" }) do stage.Objector:Add(name, 0) end
end
function Core.Update(core)
    stage:Update(Game.ElapsedTime)
    frames = frames + 1
    if frames % 10 == 0 then Game.Loggy:Write("frame " .. frames .. "\n") end
end
EOS

cat > "$WORK/drive.sh" <<EOS
source "$WORK/waits.sh"
"$GAME/tovik" --watch > "$WORK/stdout.txt" 2>&1 & pid=\$!
frame_now() { tr -d '\r' < "$GAME/Logs/Script.log" | grep -o '^frame [0-9]*' | tail -1 | cut -d' ' -f2; }
if focus_game && await "^frame 10$"; then
    hold_until_shot() { xdotool keydown "\$1"; shoot_until "\$2" "\$3"; local seen=\$?; xdotool keyup "\$1"; return \$seen; }
    hold_until_shot F10 overlay 'ok = pixel(396, 20) == (0, 0, 64)'
    # More than two seconds of frames at the timer's pace: the overlay has closed a whole second.
    await "^frame \$(( (\$(frame_now) / 10 + 16) * 10 ))$"
    hold_until F10 "Profiler overlay hidden" Debug.log
fi
hold_until_exit Escape
EOS
PATH="$WORK/bin:$PATH" timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
LINE=$(tr -d '\r' < "$GAME/Logs/Debug.log" 2>/dev/null | grep '^Profiler overlay hidden' | head -1)
echo "$LINE"
if python3 - "$LINE" <<'EOP'
import re, sys
line = sys.argv[1]
shares = re.findall(r'([\d.]+)% (\S+?\.lua)', line)
assert line.startswith("Profiler overlay hidden; scripts by share of the last second's samples: "), line
assert shares and shares[0][1] == 'Content/Lua/Live/Slow.lua', shares
# The slow object runs a hundred times the instructions of the others, which come after it if at all.
assert float(shares[0][0]) > 80, shares
assert all(float(share) < 10 for share, _ in shares[1:]), shares
EOP
then pass "the overlay names the costly object script"; else fail "the overlay's list is wrong"; cat "$WORK/stdout.txt"; fi
finish
