# Screens in the real frame loop: their place in a frame, teardown, and failures ending the run.
source "$(dirname "$0")/lib.sh" "$1"

# Runs the game under Xvfb while ACTIONS (a shell snippet using xdotool and the helpers of
# waits.sh) run against its window once it runs its frames, then holds Escape until it ends; sets
# EXIT.
run_game_with() {
    cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    $1
    hold_until_exit Escape
fi
wait \$pid
EOS
    EXIT=0
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
}

echo "== the demo: Enter closes the title screen, P pauses and P again resumes"
# The second P is pressed once the game saw the first let go.
{ key_watch_lua P; cat "$SOURCE_GAME_DIR/Content/Lua/Game/Game.lua"; } > "$GAME/Content/Lua/Game/Game.lua"
run_game_with 'hold_until Return "Title screen closed"; hold_until p "^Paused"
    await "^P seen up" Debug.log; hold_until p "^Resumed"'
expect_exit 0
expect_lines_in_order Script.log "Title screen up" "Title screen closed" "Paused" "Resumed"
if [ "$(grep -c '^Paused$' "$GAME/Logs/Script.log")" -eq 1 ]; then pass "paused once"; else fail "paused more than once"; fi

echo "== the demo ends by itself after the seconds of --quit-after"
run_game --quit-after 1
expect_exit 0
expect_lines_in_order Script.log "Title screen up" "Demo ran *"

mkdir -p "$GAME/Content/Lua/TestScreens"
cat > "$GAME/Content/Lua/TestScreens/Title.lua" <<'EOS'
Title = {}
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Title:Initialize() log("title init") end
function Title:HandleInput(input) log("title input") end
function Title:Update(covered, top) log("title update " .. tostring(covered) .. " " .. tostring(top)) end
function Title:Draw(target) log("title draw") end
function Title:Destroy() log("title destroy") end
EOS
cat > "$GAME/Content/Lua/TestScreens/Pause.lua" <<'EOS'
Pause = { IsPopup = true }
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Pause:Update(covered, top) log("pause update " .. tostring(covered) .. " " .. tostring(top)) end
function Pause:Draw(target) log("pause draw") if FAIL_IN_DRAW then error("pause drawn badly") end end
function Pause:Destroy() log("pause destroy") end
EOS

screen_game() {
    game_script <<EOF2
$GAME_PRELUDE
$1
Core = {}
local frame = 0
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core)
    Game.Screeny:Register("Title", Game.AbsolutePath .. "Content/Lua/TestScreens/Title.lua")
    Game.Screeny:Register("Pause", Game.AbsolutePath .. "Content/Lua/TestScreens/Pause.lua")
    Game.Screeny:Add("Title")
end
function Core.Update(core)
    frame = frame + 1
    log("core update " .. frame)
    if frame == 2 then Game.Screeny:Add("Pause") end
    if frame == 3 then Game:Quit() end
end
function Core.Draw(core, target) log("core draw " .. frame) end
EOF2
}

echo "== screens update before Core.Update and draw before Core.Draw; teardown destroys them"
screen_game ""
run_game
expect_exit 0
expect_log Script.log $'title init\ntitle input\ntitle update false true\ncore update 1\ntitle draw\ncore draw 1\n'
expect_log Script.log $'core update 2\npause draw\ntitle draw\ncore draw 2\npause update false true\ntitle update false false\n'
expect_log_end Script.log $'core draw 3\npause destroy\ntitle destroy\n'

echo "== an error in a screen's Draw ends the run"
screen_game "FAIL_IN_DRAW = true"
run_game
expect_exit 1
expect_log Tovik.log $'Running game...\nCouldn\'t run game.\n'
expect_log_end Tovik.log $'/TestScreens/Pause.lua:4: pause drawn badly (Syntax error?)\n'

echo "== after a failed run no script runs: screens and stage objects go without their Destroy"
cat > "$GAME/Content/Lua/TestScreens/Field.lua" <<'EOS'
Field = { Map = Map.Create(1, 1), TileSheet = TileSheet.Create(), TileWidth = 1, TileHeight = 1,
          CameraWidth = 1, CameraHeight = 1 }
function Field:Initialize(stage) end
EOS
cat > "$GAME/Content/Lua/TestScreens/Mover.lua" <<'EOS'
Mover = {}
function Mover:Destroy() Game.Loggy:Write("mover destroy\n") end
EOS
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local folder = Game.AbsolutePath .. "Content/Lua/TestScreens/"
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core)
    Game.Screeny:Register("Title", folder .. "Title.lua")
    Game.Screeny:Add("Title")
    Game:RegisterObject(folder .. "Mover.lua", "Mover")
    Kept = Stage.Create(State.Create(), folder .. "Field.lua")
    Kept.Objector:Add("Mover")
    -- One more stage made inside a coroutine that is gone by the failure.
    local made = coroutine.create(function()
        Stage.Create(State.Create(), folder .. "Field.lua").Objector:Add("Mover")
        coroutine.yield()
    end)
    coroutine.resume(made)
end
function Core.Update(core) log("core update") error("the update broke") end
EOF2
run_game
expect_exit 1
expect_log_end Tovik.log $': the update broke (Syntax error?)\n'
expect_log_end Script.log $'title update false true\ncore update\n'

echo "== an error in a screen's Update ends the run"
cat >> "$GAME/Content/Lua/TestScreens/Title.lua" <<'EOS'
function Title:Update() error("title updated badly") end
EOS
screen_game ""
run_game
expect_exit 1
expect_log Tovik.log $'Running game...\nCouldn\'t run game.\n'
expect_log_end Tovik.log $'/TestScreens/Title.lua:8: title updated badly (Syntax error?)\n'

finish
