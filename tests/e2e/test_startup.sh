# Start-up, normal end and the start-up failures, checked from the outside: exit code and logs.
source "$(dirname "$0")/lib.sh" "$1"

echo "== a normal start and Game:Quit()"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Update(core) Game:Quit() end
EOF2
run_game
expect_exit 0
# The engine log holds the fixed start-up lines and nothing else: what was chosen for this
# machine (the window, the graphics driver) is in Debug.log.
expect_exact_lines Tovik.log \
    "Tovik, version 0.1.50408 -- *" "---" "Allegro initialized (version *" "Operation system version: *" \
    "Timers initialized." "Mouse initialized." "Keyboard initialized." "Joystick initialized." \
    "Sound initialized." "Set graphics mode." "Game timer initialized." "Double buffer initialized." \
    "Bitmap \`screen' copied to class \`Bitmap'." "Default font loaded." \
    "Initializing input handler..." "Found no joysticks." "Game initialized." "Running game..." "Game finished."
expect_lines_in_order Debug.log "Debug Logging File" "---" "Showing the game in a 640 x 480 window (scale 1)." \
    "Graphics driver: *"
expect_log_end Tovik.log $'Running game...\nGame finished.\n'
expect_log Debug.log $'Debug Logging File\n---\n'
expect_log Script.log $'Script Logging File\n---\n'

echo "== started from another working directory"
# In this shell, not a subshell: run_game sets EXIT.
cd / && run_game
cd - > /dev/null
expect_exit 0
expect_log_end Tovik.log $'Game finished.\n'

echo "== a failing Core.Update"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Update(core) error("the update broke") end
EOF2
run_game
expect_exit 1
expect_log Tovik.log $'Couldn\'t run game.\n'
expect_log_end Tovik.log $': the update broke (Syntax error?)\n'

echo "== an error value that is not a string"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Draw(core, target) error({}) end
EOF2
run_game
expect_exit 1
expect_log_end Tovik.log $'Couldn\'t run game.\n(error object is a table value) (Syntax error?)\n'

echo "== a Core without Initialize"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
EOF2
run_game
expect_exit 1
expect_log_end Tovik.log $'Couldn\'t initialize game.\nattempt to call a nil value (Syntax error?)\n'

echo "== a game script with a syntax error"
echo 'Core = {' | game_script
run_game
expect_exit 1
expect_log Tovik.log $'Couldn\'t initialize game.\n'
expect_log_end Tovik.log $' (Syntax error?)\n'

echo "== a missing font"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
EOF2
mv "$GAME/Content/Fonts/Font.pcx" "$WORK/Font.pcx"
run_game
expect_exit 1
expect_log_end Tovik.log "Bitmap \`screen' copied to class \`Bitmap'.
Couldn't initialize game.
$GAME/Content/Fonts/Font.pcx could not be loaded. (Out of memory or file doesn't exist?)
"
mv "$WORK/Font.pcx" "$GAME/Content/Fonts/Font.pcx"

echo "== without a display the library cannot start: its message and exit code 255, not a crash"
env -u DISPLAY "$GAME/tovik" > "$WORK/stdout.txt" 2>&1
EXIT=$?
expect_exit 255
grep -q "Allegro couldn't be initialized." "$WORK/stdout.txt" && pass "the message names the library" ||
    fail "no message: $(cat "$WORK/stdout.txt")"

echo "== a missing Logs folder"
rm -rf "$GAME/Logs"
run_game
expect_exit 255
if grep -q "stderr refused to be rerouted!" "$WORK/xmessage.txt" 2>/dev/null &&
    grep -q "Tovik could not be initialized!" "$WORK/xmessage.txt"; then
    pass "message box names the failure"
else
    fail "message box text: $(cat "$WORK/xmessage.txt" 2>/dev/null)"
fi

echo "== a Logs folder that cannot be written (a file in its place)"
rm -f "$WORK/xmessage.txt"
echo "not a folder" > "$GAME/Logs"
run_game
expect_exit 255
grep -q "Invalid write permissions?" "$WORK/xmessage.txt" 2>/dev/null && pass "reason shown" || fail "no reason shown"
rm -f "$GAME/Logs"
mkdir "$GAME/Logs"

finish
