# The frame loop as a script sees it: quitting, pausing, the clock and the screen size.
source "$(dirname "$0")/lib.sh" "$1"

echo "== Quit in Core.Update still draws that frame; Quit and Pause in Initialize do not last"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frame = 0
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core)
    Game:Quit()
    Game:Pause()
    log("size " .. Game.ScreenWidth .. "x" .. Game.ScreenHeight)
end
function Core.Update(core)
    frame = frame + 1
    if frame == 1 then log("paused " .. tostring(Game.IsPaused)) end
    log(string.format("update %d elapsed %.6f", frame, Game.ElapsedTime))
    if frame == 5 then Game:Quit() end
end
function Core.Draw(core, target)
    log("draw " .. frame .. " " .. type(target))
end
EOF2
started=$(date +%s.%N)
run_game
finished=$(date +%s.%N)
expect_exit 0
expect_log Script.log $'size 640x480\npaused false\nupdate 1 elapsed 0.000000\ndraw 1 userdata\nupdate 2 elapsed'
expect_log Script.log $'draw 4 userdata\nupdate 5 elapsed'
expect_log_end Script.log $'\ndraw 5 userdata\n'
# Elapsed times are seconds of the clock between passes: each above zero, and together no more
# than the whole run took (however slow the machine).
if python3 - "$GAME/Logs/Script.log" "$started" "$finished" <<'EOP'
import re, sys
gaps = [float(x) for x in re.findall(r'update [2-5] elapsed ([0-9.]+)', open(sys.argv[1]).read())]
run = float(sys.argv[3]) - float(sys.argv[2])
sys.exit(0 if len(gaps) == 4 and all(g > 0 for g in gaps) and sum(gaps) < run else 1)
EOP
then pass "elapsed times are the seconds between passes"; else fail "elapsed times"; fi

echo "== a game with only Core.Initialize and Core.Update runs"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frames = 0
function Core.Initialize(core) end
function Core.Update(core) frames = frames + 1 if frames == 10 then Game:Quit() end end
EOF2
run_game
expect_exit 0
expect_log_end Tovik.log $'Game finished.\n'

echo "== a Core that is not a table ends the process through the panic handler"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Core = 5 end
EOF2
run_game
[ "$EXIT" -ne 0 ] && pass "failure exit code $EXIT" || fail "exit code 0"
expect_log stderr.log "PANIC: unprotected error in call to Lua API"

finish
