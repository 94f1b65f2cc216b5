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
# ACTIONS run; once it logs "frozen", takes a screenshot into SHOT (raw RGB, the window below the
# frame-rate line, whose figure depends on when the picture is taken). Sets EXIT.
drive() {
    local shot=$1 environment=$2 actions=$3 driven=0
    [ -n "$actions" ] && driven=1
    rm -f "$GAME"/Logs/*.log "$shot"
    cat > "$WORK/drive.sh" <<EOS
env $environment "$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
wait_log() { for i in \$(seq 400); do tr -d "\r" 2>/dev/null < "$GAME/Logs/Script.log" | grep -qx "\$1" && return; kill -0 \$pid 2>/dev/null || return; sleep 0.05; done; }
if [ $driven = 1 ]; then
    W=\$(xdotool search --sync --name '^Tovik\$' | head -1)
    xdotool windowfocus --sync "\$W"
    $actions
fi
wait_log frozen
sleep 0.1
xwd -root -display "\$DISPLAY" > "$WORK/shot.xwd" && convert "xwd:$WORK/shot.xwd" -crop 640x460+0+20 -depth 8 rgb:"$shot"
for i in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill \$pid 2>/dev/null
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
}

echo "== recording: the mouse picks No in the popup, the N key No in the alert box"
ACTIONS='wait_log "popup open"; sleep 0.3
    xdotool mousemove 230 190; sleep 0.2; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
    wait_log "popup 2"; sleep 0.3
    xdotool keydown n; sleep 0.2; xdotool keyup n'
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
