# A recorded run that opens a popup (answered with the mouse) and an alert box (answered with a
# key) while the frame loop waits, replayed with no input to the same script log and picture.
source "$(dirname "$0")/lib.sh" "$1"
RECORDING="$WORK/dialog.rec"

game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frame, popup, alert = 0, nil, nil
local function log(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core) end
function Core.Update(core)
    frame = frame + 1
    if frame == 5 then
        local builder = DialogBuilder.Create()
        local box = Dialog.Create(DialogType.Box)
        box.X, box.Y, box.Width, box.Height = 100, 100, 200, 120
        builder:Add(box)
        local button = Dialog.Create(DialogType.Button)
        button.X, button.Y, button.Width, button.Height = 120, 180, 60, 20
        button.Text, button.Key = "Yes", Key.Y
        builder:Add(button)
        button.X, button.Text, button.Key = 200, "No", Key.N
        builder:Add(button)
        local dialog = builder:Compile()
        dialog:SetColors(Graphics.MakeColor(255, 255, 0), Graphics.MakeColor(0, 0, 128))
        log("popup open")
        popup = dialog:Popup()
        log("popup " .. popup)
        alert = dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N)
        log("alert " .. alert)
    end
    if frame == 15 then log("frozen") end
    if frame == 60 then Game:Quit() end
end
function Core.Draw(core, target)
    if alert then target:Clear(Graphics.MakeColor(0, 60 * popup, 100 * alert)) end
end
EOF2

# drive SHOT ENVIRONMENT ACTIONS: runs the game under Xvfb with the environment setting while
# ACTIONS (xdotool and the helpers of waits.sh) run; once it logs "frozen", takes screenshots until
# one shows the cleared picture and keeps the window below the frame-rate line (whose figure
# depends on when the picture is taken) in SHOT (raw RGB). Sets EXIT.
drive() {
    local shot=$1 environment=$2 actions=$3
    rm -f "$GAME"/Logs/*.log "$shot"
    cat > "$WORK/drive.sh" <<EOS
env $environment "$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
POINTER="600 400" # off the dialogs
if focus_game; then
    : the actions, if any
    $actions
fi
if await "^frozen\$" && shoot_until whole "ok = pixel(0, 20) != (0, 0, 0)"; then
    convert -size 1024x768 -depth 8 "rgb:$WORK/whole.rgb" -crop 640x460+0+20 -depth 8 rgb:"$shot"
fi
await_exit
kill \$pid 2>/dev/null
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
}

echo "== recording: the mouse picks No in the popup, the N key No in the alert box"
# The button is pressed once the popup is on the screen and let go once it shows pressed (a
# button acts when let go); N is typed once the alert box is on the screen (it drops keys typed
# before it opens), over the middle of the window that nothing else draws on.
export POPUP_SHOWN='
ok = count((0, 0, 128), 101, 101, 298, 218) > 10000'
export NO_PRESSED='
ok = count((255, 255, 0), 202, 182, 257, 197) > 500'
export ALERT_SHOWN='
ok = pixel(320, 240) != (0, 0, 0)'
ACTIONS='await "popup open" && shoot_until popup "$POPUP_SHOWN"
    xdotool mousemove 230 190 mousedown 1; shoot_until pressed "$NO_PRESSED"; xdotool mouseup 1
    await "popup 2" && shoot_until alert "$ALERT_SHOWN" && xdotool key n'
drive "$WORK/recorded.rgb" "TOVIK_RECORD=$RECORDING" "$ACTIONS"
expect_exit 0
expect_log Script.log $'popup 2\nalert 2\nfrozen\n'
tail -n +2 "$GAME/Logs/Script.log" > "$WORK/recorded.log"

echo "== replaying it with no input"
drive "$WORK/replayed.rgb" "TOVIK_REPLAY=$RECORDING" ""
expect_exit 0
expect_log Tovik.log "Game finished."
tail -n +2 "$GAME/Logs/Script.log" > "$WORK/replayed.log"
cmp -s "$WORK/recorded.log" "$WORK/replayed.log" && pass "the same script log" ||
    { fail "the script logs differ"; diff "$WORK/recorded.log" "$WORK/replayed.log"; }
# Both answers were "No" (2): the picture is cleared to (0, 120, 200).
python3 - "$WORK/recorded.rgb" <<'EOP' && pass "the answers drew the picture" || fail "the recorded picture is not (0, 120, 200)"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if len(data) == 640 * 460 * 3 and data[:3] == bytes([0, 120, 200]) else 1)
EOP
[ -s "$WORK/recorded.rgb" ] && cmp -s "$WORK/recorded.rgb" "$WORK/replayed.rgb" && pass "the same picture" ||
    fail "the pictures differ"

finish
