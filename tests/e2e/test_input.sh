# Input in the real executable: Escape ends the run, keys and the mouse reach the game script,
# and the controls file is loaded at the end of start-up.
source "$(dirname "$0")/lib.sh" "$1"

# Runs the game under Xvfb while ACTIONS (a shell snippet using xdotool and the helpers of
# waits.sh) run against its window once it runs its frames; sets EXIT. The game must end by itself
# (or through the actions).
run_game_with() {
    local actions=$1
    cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    $actions
fi
await_exit
kill \$pid 2>/dev/null
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    EXIT=0
    PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
    # The game's own exit code, whatever xvfb-run's clean-up does (see run_game).
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
    rm -f "$WORK/exit-code"
}

echo "== holding Escape ends the run normally"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Options.SavedOnEscape = true end
function Core.Update(core) end
EOF2
run_game_with 'hold_until_exit Escape'
expect_exit 0
grep -q SavedOnEscape "$GAME/Data/Game/Options.state" && pass "options saved after Escape" || fail "options not saved"
expect_log_end Tovik.log $'Running game...\nGame finished.\n'
expect_lines_in_order Tovik.log "Default font loaded." "Initializing input handler..." "Found no joysticks." \
    "Game initialized."

echo "== a key press reaches the script as JustPressed, then Pressed; the mouse too"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local names = { [0] = "JustPressed", "JustReleased", "Released", "Pressed" }
local last = nil
function Core.Initialize(core)
    local ok, message = pcall(function() return Game.Controls.Jump end)
    -- Without the position the error starts with.
    message = tostring(message):gsub("^.-:%d+: ", "")
    Game.Loggy:Write("Controls during Initialize: " .. message .. "\n")
end
function Core.Update(core)
    if not last then
        last = ButtonState.Released
        Game.Loggy:Write("Jump is key " .. Game.Controls.Jump.Button .. "\n")
    end
    local state = Game.Input:KeyState(Key.A)
    if state ~= last then
        Game.Loggy:Write("A " .. names[state] .. "\n")
        last = state
    end
    if Game.Input.LastKeyPressed ~= -1 then
        Game.Loggy:Write("Last key " .. Game.Input.LastKeyPressed .. "\n")
    end
    if Game.Input.MouseMoved then
        local at = Game.Input.MouseXY
        Game.Loggy:Write("Mouse at " .. at.X .. " " .. at.Y .. "\n")
    end
    if Game.Input:MouseButton(MouseButton.Left) == ButtonState.JustPressed then
        local at = Game.Input.MouseXY
        Game.Loggy:Write("Left button at " .. at.X .. " " .. at.Y .. "\n")
    end
    if state == ButtonState.JustReleased then Game:Quit() end
end
EOF2
# Each action waits until the game logged what it made of the one before. For about two seconds
# after the mouse is installed, the library moves its own cursor by the pointer's relative motion
# and then puts the pointer where that cursor is: the pointer is moved again until the game sees
# it where it was put.
run_game_with 'last_pointer() { tr -d "\\r" < "$LOGS/Script.log" | grep "^Mouse at" | tail -1; }
    pointer_seen_at() { [ "$(last_pointer)" = "Mouse at $1 $2" ] || { xdotool mousemove $1 $2; false; }; }
    await "Jump is key"; until_true "the pointer seen at 100 120" pointer_seen_at 100 120
    xdotool mousedown 1; await "Left button at"; xdotool mouseup 1
    hold_until a "A Pressed"'
expect_exit 0
expect_lines_in_order Script.log "Controls during Initialize: at position 1 in stack: expected valid Controls, got null" \
    "Jump is key 75" "Left button at 100 120" "A JustPressed" "Last key 1" "A Pressed" "A JustReleased"
expect_log_end Tovik.log $'Game finished.\n'

echo "== quick taps while a busy game slows every frame down: each one seen, pressed then released"
# Each frame burns 40 ms of processor time, so a tap (xdotool presses and lets go at once)
# nearly always falls between two polls. The next tap waits until the game saw this one let go.
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local pressed, released = 0, 0
function Core.Initialize(core) end
function Core.Update(core)
    local start = os.clock()
    while os.clock() - start < 0.04 do end
    local state = Game.Input:KeyState(Key.A)
    if state == ButtonState.JustPressed then
        pressed = pressed + 1
        Game.Loggy:Write("pressed " .. pressed .. "\n")
    elseif state == ButtonState.JustReleased then
        released = released + 1
        Game.Loggy:Write("released " .. released .. "\n")
    elseif state == ButtonState.Pressed then
        Game.Loggy:Write("held\n")
    end
    if Game.Input:KeyState(Key.Q) == ButtonState.JustPressed then Game:Quit() end
end
EOF2
run_game_with 'for n in $(seq 20); do
        xdotool key a
        await "^released $n$" || break
    done
    hold_until_exit q'
expect_exit 0
expect_log Script.log "pressed 20
released 20
"
if grep -qx held "$GAME/Logs/Script.log"; then fail "a tap was seen held"; else pass "no tap was seen held"; fi
if [ "$(grep -c '^pressed' "$GAME/Logs/Script.log")" = 20 ]; then pass "20 of 20 taps seen"; else
    fail "$(grep -c '^pressed' "$GAME/Logs/Script.log") of 20 taps seen"; fi

echo "== a missing controls file fails the start-up after Core.Initialize"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Loggy:Write("Initialize ran\n") end
EOF2
mv "$GAME/Data/Game/Controls.xml" "$WORK/Controls.xml"
run_game
expect_exit 1
expect_log Script.log "Initialize ran"
expect_log_end Tovik.log "Couldn't initialize game.
$GAME/Data/Game/Controls.xml couldn't be loaded. (Invalid permissions? Missing file?)
"

echo "== a controls file with a stray element fails the start-up"
printf '<Controls><Control Name="a" Type="0" Button="1"/><Stray/></Controls>' > "$GAME/Data/Game/Controls.xml"
run_game
expect_exit 1
expect_log_end Tovik.log "Couldn't initialize game.
$GAME/Data/Game/Controls.xml is missing the attribute \`Name'. (Syntax error?)
"
mv "$WORK/Controls.xml" "$GAME/Data/Game/Controls.xml"

finish
