# What a game maker meets first: failures and tracebacks on the terminal, a misspelt Core
# function reported, `require` of the game's own modules, PNG and JPEG images, a lost display,
# and the starter folder.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)

# expect_stdout TEXT: the run's standard output contains TEXT (fixed string, may span lines).
expect_stdout() {
    if grep -qF -- "$1" "$WORK/stdout.txt" && python3 - "$WORK/stdout.txt" "$1" <<'EOP'
import sys
sys.exit(0 if sys.argv[2] in open(sys.argv[1], encoding='latin-1').read() else 1)
EOP
    then pass "stdout has: $1"; else fail "stdout lacks: $1"; echo "--- stdout:"; cat "$WORK/stdout.txt"; fi
}

echo "== a failing Core.Update: the log entry as before, the same entry and a traceback on stdout"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
local function Explode() error("the update broke") end
function Core.Update(core) Explode() end
EOF2
run_game
expect_exit 1
SCRIPT="$GAME/Content/Lua/Game/Game.lua"
ENTRY=$'Couldn\'t run game.\n'"$SCRIPT:7: the update broke (Syntax error?)"$'\n'
expect_log_end Tovik.log $'Running game...\n'"$ENTRY"
expect_stdout "$ENTRY"
expect_stdout "stack traceback:"
expect_stdout "Game.lua:7: in function 'Explode'"
expect_stdout "Game.lua:8: in function <"

echo "== a failing Core.Initialize has its traceback too"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) local t = nil; return t.field end
EOF2
run_game
expect_exit 1
expect_log_end Tovik.log "Couldn't initialize game."$'\n'"$SCRIPT:6: attempt to index local 't' (a nil value) (Syntax error?)"$'\n'
expect_stdout "Game.lua:6: in function <"

echo "== Core functions spelt in another case are reported, and the run goes on"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.update(core) end
function Core.DRAW(core) end
function Core.Update(core) Game:Quit() end
EOF2
run_game
expect_exit 0
expect_stdout "Core.update is never called; did you mean Core.Update?"
expect_stdout "Core.DRAW is never called; did you mean Core.Draw?"
expect_log_end Tovik.log $'Game finished.\n'

echo "== require finds the game's modules from another working directory"
mkdir -p "$GAME/Content/Lua/Shapes"
echo 'return { name = "helper" }' > "$GAME/Content/Lua/Helper.lua"
echo 'return { name = "shapes" }' > "$GAME/Content/Lua/Shapes/init.lua"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core)
    Game.Loggy:Write("modules: " .. require("Helper").name .. " " .. require("Shapes").name .. "\n")
end
function Core.Update(core) Game:Quit() end
EOF2
# In this shell, not a subshell: run_game sets EXIT.
cd / && run_game
cd - > /dev/null
expect_exit 0
expect_log Script.log "modules: helper shapes"

echo "== PNG and JPEG images load with their pixels; a file in no known format fails as before"
convert -size 8x8 xc:'rgb(10,200,30)' -define png:color-type=2 "$GAME/Content/green.png"
convert -size 8x8 xc:'rgb(0,128,255)' -quality 100 "$GAME/Content/blue.jpg"
head -c 300 /dev/urandom > "$GAME/Content/noise.png"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local images
function Core.Initialize(core)
    local root = Game.AbsolutePath .. "Content/"
    images = { Bitmap.Create(root .. "green.png"), Bitmap.Create(root .. "blue.jpg") }
    local ok, message = pcall(Bitmap.Create, root .. "noise.png")
    Game.Loggy:Write("noise: " .. tostring(message) .. "\n")
end
function Core.Draw(core, target)
    images[1]:Draw(target, 100, 100)
    images[2]:Draw(target, 200, 100)
    Game.Loggy:Write("drawn " .. images[1].Width .. "x" .. images[2].Height .. "\n")
end
EOF2
IMAGES_DRAWN='
near = lambda a, b: all(abs(x - y) <= 3 for x, y in zip(a, b))
ok = pixel(100, 100) == (10, 200, 30) and pixel(107, 107) == (10, 200, 30) and pixel(108, 108) == (0, 0, 0) \
     and near(pixel(203, 103), (0, 128, 255))'
run_game_with_shot "drawn" "$IMAGES_DRAWN"
expect_log Script.log "drawn 8x8"
expect_log Script.log "noise: Couldn't load bitmap: $GAME/Content/noise.png (Out of memory? Invalid filename?)"
check_shot "the PNG is exact and the JPEG within its loss" "$IMAGES_DRAWN"

echo "== a lost display ends the run, with a nonzero exit and a log line"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Loggy:Write("running\n") end
EOF2
if ! skipped_under_wine "Wine holds the display connection and ends the process its own way"; then
    # The server picks a free display and writes its number once it takes clients.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3> "$WORK/display-number" > /dev/null 2>&1 &
    XVFB_PID=$!
    DISPLAY_NUMBER=
    for i in $(seq 600); do
        DISPLAY_NUMBER=$(tr -dc 0-9 < "$WORK/display-number")
        [ -n "$DISPLAY_NUMBER" ] && break
        sleep 0.1
    done
    DISPLAY=":$DISPLAY_NUMBER" PATH="$WORK/bin:$PATH" "$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
    GAME_PID=$!
    for i in $(seq 600); do grep -q running "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
    kill $XVFB_PID
    # The bound only stops a game that would never end.
    ENDED=no
    for i in $(seq 300); do kill -0 $GAME_PID 2>/dev/null || { ENDED=yes; break; }; sleep 0.1; done
    if [ $ENDED = yes ]; then pass "ended by itself"; else fail "still running 30 s after the display went"; kill -9 $GAME_PID; fi
    EXIT=0
    wait $GAME_PID || EXIT=$?
    [ "$EXIT" -ne 0 ] && pass "exit code $EXIT" || fail "exit code 0 after losing the display"
    expect_log_end Tovik.log $'The connection to the display was lost. (Was the X server closed?)\n'
fi

echo "== the starter folder runs, takes key presses and keeps its best score"
STARTER="$WORK/starter"
bash "$REPO/tools/new-game.sh" "$STARTER" "$(dirname "$SOURCE_GAME_DIR")" > /dev/null
# Under Wine the folder holds tovik.exe: the stand-in that runs it comes from the test's game folder.
[ -f "$STARTER/tovik.exe" ] && cp "$GAME/tovik" "$STARTER/tovik"
# Each key is held until the game saw it down and let go before the next press, so each of the
# three presses counts as a move.
{ key_watch_lua ArrowRight ArrowUp; cat "$STARTER/Content/Lua/Game/Game.lua"; } > "$WORK/starter.lua"
mv "$WORK/starter.lua" "$STARTER/Content/Lua/Game/Game.lua"
cat > "$WORK/drive.sh" <<EOS
"$STARTER/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
LOGS="$STARTER/Logs"
if focus_game; then
    hold_until Right "^ArrowRight seen down" Debug.log && await "^ArrowRight seen up" Debug.log
    hold_until_count Right 2 "^ArrowRight seen down" Debug.log && await_count 2 "^ArrowRight seen up" Debug.log
    hold_until Up "^ArrowUp seen down" Debug.log && await "^ArrowUp seen up" Debug.log
    hold_until_exit Escape
fi
await_exit
wait \$pid
EOS
EXIT=0
PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
expect_exit 0
python3 - "$STARTER/Data/Game/Options.state" <<'EOP' && pass "best score 3 saved" || fail "best score not saved"
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'BestScore')
sys.exit(0 if at > 0 and struct.unpack('<d', data[at - 12:at - 4])[0] == 3 else 1)
EOP
grep -q 'Name="Right"' "$STARTER/Data/Game/Controls.xml" && pass "the starter saved its controls" || fail "no controls saved"

finish
