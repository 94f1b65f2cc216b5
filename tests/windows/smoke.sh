#!/usr/bin/env bash
# The Windows build under Wine, end to end: tovik.exe starts, draws a frame whose pixels are
# checked in a screenshot of its window, a key reaches the game script, which saves a state and
# reads it back, and Escape ends the run with exit code 0 and the closing log line.
#   tests/windows/smoke.sh GAME_FOLDER   (the cross-built game folder, holding tovik.exe)
# Each run has its own Wine prefix and display. Only making the prefix is ever tried again;
# every check is decided once, with generous time limits for a busy machine.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
# Waits up to SECONDS for the fixed TEXT in Script.log.
wait_for_log() {
    local text=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        grep -qF "$text" "$GAME/Logs/Script.log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
SCRIPTS=$(cd "$HERE/../../scripts/windows" && pwd)
source "$HERE/start.sh"
# Inside the display: runs the game and drives it; leaves the exit code and failure count in WORK.
drive_game() {
    start_game "$GAME" "$WORK/stdout.txt" "$SCRIPTS/wine.sh" "$GAME/tovik.exe"
    local pid=$GAME_PID
    if ! wait_for_log drawn 180; then
        fail "no frame drawn within 180 s"
        kill "$pid" 2>/dev/null
        return
    fi
    pass "started and drew frames"
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tovik$' | head -1)
    if [ -z "$window" ]; then
        fail "no visible Tovik window"
        kill "$pid" 2>/dev/null
        return
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+$X+$Y" -depth 8 "rgb:$WORK/shot.rgb"
    cp "$WORK/shot.rgb" "$WORK/window-${WIDTH}x$HEIGHT.rgb"
    # Keys go to the focused window: the pointer over it and the focus on it.
    xdotool mousemove --window "$window" 320 240
    xdotool windowfocus "$window" 2>/dev/null
    # The key is held until the script has seen it (or 30 s have passed), then released.
    xdotool keydown a
    wait_for_log "saved" 30
    xdotool keyup a
    xdotool keydown Escape
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    xdotool keyup Escape
    if kill -0 "$pid" 2>/dev/null; then
        fail "still running 30 s after Escape"
        kill "$pid" 2>/dev/null
    fi
    wait "$pid"
    echo $? > "$WORK/exit-code"
}
if [ "${1:-}" = --drive ]; then
    FAILURES=0
    drive_game
    echo "$FAILURES" > "$WORK/failures"
    exit 0
fi
SOURCE_GAME=$(cd "${1:?usage: smoke.sh GAME_FOLDER}" && pwd)
WORK=$(mktemp -d /tmp/tovik-wine.XXXXXX)
GAME="$WORK/game"
export WINEPREFIX="$WORK/prefix"
cleanup() {
    # -k does not wait for the server to go: a run started meanwhile would join it and be killed.
    timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILURES=0

cp -r "$SOURCE_GAME" "$GAME"
rm -rf "$GAME/Logs" "$GAME/Data/Smoke.state"
mkdir -p "$GAME/Logs"
bash "$SCRIPTS/wine-prefix.sh" "$WINEPREFIX" || { echo "FAIL: the Wine prefix could not be made"; exit 1; }

cat > "$GAME/Content/Lua/Game/Game.lua" <<'LUA'
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
Core = {}
local frame, saved = 0, false
local function log(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core)
    square = Bitmap.Create(100, 50, Graphics.MakeColor(255, 0, 0))
    log("started " .. Game.ScreenWidth .. "x" .. Game.ScreenHeight)
end
function Core.Update(core)
    frame = frame + 1
    if frame == 3 then log("drawn") end
    if not saved and Game.Input:KeyState(Key.A) ~= ButtonState.Released then
        saved = true
        local state = State.Create()
        state.Flowers = 3
        state.Meadow = "north"
        state:SaveToFile(Game.AbsolutePath .. "Data/Smoke.state")
        local back = State.Create(Game.AbsolutePath .. "Data/Smoke.state")
        log("saved " .. back.Flowers .. " " .. back.Meadow)
    end
end
function Core.Draw(core, target)
    target:Clear(Graphics.MakeColor(0, 0, 255))
    square:Draw(target, 100, 50)
end
LUA

export GAME WORK SCRIPTS
echo "== start-up, a frame, a key, a saved state, Escape"
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --drive
FAILURES=$(cat "$WORK/failures" 2>/dev/null || echo 1)

[ "$(cat "$WORK/exit-code" 2>/dev/null)" = 0 ] && pass "exit code 0" || fail "exit code $(cat "$WORK/exit-code" 2>/dev/null)"
shot=$(ls "$WORK"/window-*.rgb 2>/dev/null | head -1)
if [ -n "$shot" ] && python3 - "$shot" <<'EOP'
import re, sys
width, height = map(int, re.search(r'window-(\d+)x(\d+)', sys.argv[1]).groups())
data = open(sys.argv[1], 'rb').read()
assert len(data) == width * height * 3
def pixel(x, y):
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])
red = [(x, y) for y in range(height) for x in range(width) if pixel(x, y) == (255, 0, 0)]
blue = sum(1 for y in range(height) for x in range(width) if pixel(x, y) == (0, 0, 255))
box = (min(x for x, _ in red), min(y for _, y in red), max(x for x, _ in red), max(y for _, y in red)) if red else None
print("  window %dx%d, red box %s (%d pixels), blue %d pixels" % (width, height, box, len(red), blue))
# Below the engine's frame-rate line (the top 10 rows) every pixel outside the box is blue.
below = sum(1 for y in range(10, height) for x in range(width) if pixel(x, y) == (0, 0, 255))
sys.exit(0 if (width, height) == (640, 480) and box == (100, 50, 199, 99) and len(red) == 5000
         and below == 640 * 470 - 5000 else 1)
EOP
then pass "the window shows the blue frame with the red box at (100, 50)"; else fail "window pixels"; fi
# Logs are text files: Windows ends their lines with CR LF.
lines=$(tr -d '\r' < "$GAME/Logs/Script.log" 2>/dev/null)
grep -qxF "started 640x480" <<<"$lines" && pass "script started" || fail "no start line"
grep -qxF "saved 3 north" <<<"$lines" && pass "the key reached the script; the state was saved and read back" ||
    fail "no saved state line"
[ -f "$GAME/Data/Smoke.state" ] && pass "state file written" || fail "no state file"
if python3 - "$GAME/Logs/Tovik.log" <<'EOP'
import sys
sys.exit(0 if open(sys.argv[1], encoding='latin-1').read().endswith('Running game...\nGame finished.\n') else 1)
EOP
then pass "Tovik.log ends with Game finished."; else fail "Tovik.log does not end with Game finished."; fi
if [ "$FAILURES" -ne 0 ]; then
    echo "--- stdout:"; cat "$WORK/stdout.txt"; echo "--- Script.log:"; cat "$GAME/Logs/Script.log"
    echo "--- Tovik.log:"; tail -20 "$GAME/Logs/Tovik.log"
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all passed"
