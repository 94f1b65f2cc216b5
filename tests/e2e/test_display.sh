# The window at a whole-number scale and full screen: the picture is the 640 x 480 one with each
# pixel a square, the mouse arrives in picture pixels, and quick taps are all seen while a busy
# game slows the engine down.
source "$(dirname "$0")/lib.sh" "$1"

# A picture with single-pixel detail: stripes of one-pixel lines, a checkerboard corner, a few
# filled blocks and text. The engine's frame-rate line is on the top rows, which are not compared.
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frames = 0
function Core.Initialize(core) end
function Core.Update(core)
    frames = frames + 1
    if frames == 10 then
        Game.Loggy:Write("size " .. Game.ScreenWidth .. " x " .. Game.ScreenHeight .. "\n")
        Game.Loggy:Write("drawn\n")
    end
    if Game.Input:MouseButton(MouseButton.Left) == ButtonState.JustPressed then
        local at = Game.Input.MouseXY
        Game.Loggy:Write("click at " .. at.X .. " " .. at.Y .. "\n")
    end
    if Game.Input:KeyState(Key.Q) == ButtonState.JustPressed then Game:Quit() end
end
function Core.Draw(core, target)
    for x = 0, 639, 3 do
        target:DrawPrimitive(Point.Create(x, 20), Point.Create(x, 470), Graphics.MakeColor(x % 256, 40, 200))
    end
    for y = 30, 460, 7 do
        target:DrawPrimitive(Point.Create(0, y), Point.Create(639, y), Graphics.MakeColor(250, y % 256, 10))
    end
    for y = 100, 140 do
        for x = 100, 140 do
            if (x + y) % 2 == 0 then target:DrawPrimitive(Point.Create(x, y), Graphics.MakeColor(255, 255, 255)) end
        end
    end
    target:DrawPrimitive(Rectangle.Create(300, 200, 50, 30), PrimitiveMode.Filled, Graphics.MakeColor(0, 255, 0))
    target:DrawPrimitive(Point.Create(639, 479), Graphics.MakeColor(255, 0, 255))
    target:DrawPrimitive(Point.Create(0, 479), Graphics.MakeColor(0, 255, 255))
    Game.Font:Draw(target, FontDrawType.Left, 200, 300, Graphics.MakeColor(255, 255, 0), "scale me")
end
EOF2

cat > "$WORK/shows_green.py" <<'EOP'
# shows_green.py SHOT [X Y WIDTH]: the shot has a green pixel (at (X, Y) on a screen WIDTH wide).
import sys
data = open(sys.argv[1], 'rb').read()
if len(sys.argv) > 2:
    x, y, width = (int(v) for v in sys.argv[2:5])
    sys.exit(0 if data[(y * width + x) * 3:(y * width + x) * 3 + 3] == b'\x00\xff\x00' else 1)
at = data.find(b'\x00\xff\x00')
while at >= 0 and at % 3:
    at = data.find(b'\x00\xff\x00', at + 1)
sys.exit(0 if at >= 0 else 1)
EOP

# run_display SCREEN SHOT ACTIONS [ARGUMENT...]: runs the game on an Xvfb screen of SCREEN
# (WIDTHxHEIGHT) with the arguments; once the picture is drawn (Script.log has the line
# READY_LINE, "drawn" by default), takes a screenshot into SHOT (raw
# RGB) when SHOT is not "-", runs ACTIONS (xdotool against the window), then presses Q to end.
run_display() {
    local size=$1 shot=$2 actions=$3
    shift 3
    # The previous run's Script.log already says "drawn": without this the keys and clicks
    # below went out before the new window was there.
    rm -f "$GAME"/Logs/*.log
    cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" $* > "$WORK/stdout.txt" 2>&1 &
pid=\$!
for i in \$(seq 300); do
    tr -d "\r" 2>/dev/null < "$GAME/Logs/Script.log" | grep -qxF "${READY_LINE:-drawn}" && break
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
done
W=\$(kill -0 \$pid 2>/dev/null && timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
# A new full-screen window can take a moment to show: shoot until the green block is there.
if [ "$shot" != - ]; then
    for i in \$(seq 50); do
        xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$shot"
        python3 "$WORK/shows_green.py" "$shot" && break
        sleep 0.2
    done
fi
xdotool mousemove 5 5
# A full-screen window has the keyboard anyway: focusing may fail there, and must not hang.
[ -n "\$W" ] && timeout 5 xdotool windowfocus --sync "\$W" 2>/dev/null
$actions
xdotool keydown q; sleep 0.3; xdotool keyup q
for i in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill \$pid 2>/dev/null
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout 100 xvfb-run -a -s "-screen 0 ${size}x24" bash "$WORK/drive.sh" || EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
}

# same_picture.py ONE SCALED SCALED_WIDTH X Y SCALE: the area of SCALED (a raw RGB screenshot
# SCALED_WIDTH wide) at (X, Y) shows ONE (the 1x screenshot, 1024 wide) with every pixel as a
# SCALE x SCALE square, below the frame-rate line; anything else on SCALED outside that area is
# black when X or Y > 0.
cat > "$WORK/same_picture.py" <<'EOP'
import sys
one = open(sys.argv[1], 'rb').read()
big = open(sys.argv[2], 'rb').read()
width, left, top, scale = (int(v) for v in sys.argv[3:7])
height = len(big) // 3 // width
def row(data, w, y, x0, x1):
    return data[(y * w + x0) * 3:(y * w + x1) * 3]
bad = 0
for y in range(8, 480):
    line = row(one, 1024, y, 0, 640)
    want = b''.join(line[i:i + 3] * scale for i in range(0, len(line), 3))
    for dy in range(scale):
        got = row(big, width, top + y * scale + dy, left, left + 640 * scale)
        if got != want:
            bad += sum(got[i:i + 3] != want[i:i + 3] for i in range(0, len(want), 3))
border = 0
if left or top:
    def dark(data):
        return data.count(0) == len(data)
    for y in range(height):
        if top <= y < top + 480 * scale:
            pieces = [row(big, width, y, 0, left), row(big, width, y, left + 640 * scale, width)]
        else:
            pieces = [row(big, width, y, 0, width)]
        border += sum(not dark(piece) for piece in pieces)
print("  pixels unlike the 1x picture: %d, border rows with light: %d" % (bad, border))
sys.exit(0 if bad == 0 and border == 0 else 1)
EOP

# same_picture NAME SCALED SCALED_WIDTH X Y SCALE: passes NAME when same_picture.py holds.
same_picture() {
    if python3 "$WORK/same_picture.py" "$WORK/one.rgb" "$2" "$3" "$4" "$5" "$6"; then pass "$1"; else fail "$1"; fi
}

echo "== the 1x picture"
run_display 1920x1080 "$WORK/one.rgb" ""
expect_exit 0
expect_log Debug.log "Showing the game in a 640 x 480 window (scale 1)."
# The one screenshot was taken on a 1920 wide screen: keep its top-left 1024 columns' rows, and
# make sure it is the picture drawn (the green block, the corner pixels) before comparing with it.
if python3 - "$WORK/one.rgb" <<'EOP'
import sys
data = open(sys.argv[1], 'rb').read()
rows = [data[y * 1920 * 3:(y * 1920 + 1024) * 3] for y in range(480)]
open(sys.argv[1], 'wb').write(b''.join(rows))
def at(x, y):
    i = (y * 1024 + x) * 3
    return tuple(rows[y][x * 3:x * 3 + 3])
sys.exit(0 if at(320, 210) == (0, 255, 0) and at(0, 479) == (0, 255, 255) and at(639, 479) == (255, 0, 255) else 1)
EOP
then pass "the 1x picture is drawn"; else fail "the 1x picture is not drawn"; fi

echo "== --scale 2: the same picture, each pixel doubled; a click at (400, 300) arrives at (200, 150)"
run_display 1920x1080 "$WORK/two.rgb" 'xdotool mousemove 400 300; sleep 0.2; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1; sleep 0.3' --scale 2
expect_exit 0
expect_log Debug.log "Showing the game in a 1280 x 960 window (scale 2)."
same_picture "the scale 2 window scaled down is the 1x picture" "$WORK/two.rgb" 1920 0 0 2
expect_log Script.log "click at 200 150"
expect_log Script.log "size 640 x 480"

echo "== full screen on a 1920 x 1080 desktop: the 2x picture centred on black"
run_display 1920x1080 "$WORK/full.rgb" "" --fullscreen
expect_exit 0
expect_log Debug.log "Showing the game in full screen, 1920 x 1080 (scale 2)."
same_picture "full screen shows the 2x picture at (320, 60)" "$WORK/full.rgb" 1920 320 60 2

echo "== Alt+Enter right after the first frames, again and back: each picture, keys throughout"
# The game says which keys it sees; the Enter of Alt+Enter must not be among them. Nothing
# moves the pointer or the focus after the first switch: the library leaves the pointer in the
# middle of the full screen, outside the window it comes back to.
sed -i 's/^    if Game.Input:KeyState(Key.Q)/    if Game.Input:KeyState(Key.Enter) ~= ButtonState.Released or Game.Input:KeyState(Key.PadEnter) ~= ButtonState.Released then Game.Loggy:Write("enter seen\\n") end\n    if Game.Input:KeyState(Key.A) == ButtonState.JustPressed then Game.Loggy:Write("key A\\n") end\n&/' \
    "$GAME/Content/Lua/Game/Game.lua"
# In the display: wait_line FILE TEXT [COUNT] waits (up to a minute) for COUNT (1) whole lines TEXT
# in Logs/FILE;
# alt_enter presses the keys; shoot_until NAME X Y SCALE takes screenshots into $WORK/NAME.rgb
# until one shows the 1x picture at (X, Y) with that scale (up to a minute), and notes the
# outcome in $WORK/NAME.result.
cat > "$WORK/toggles.sh" <<EOS
wait_line() {
    for i in \$(seq 600); do
        [ "\$(tr -d "\r" 2>/dev/null < "$GAME/Logs/\$1" | grep -cxF "\$2")" -ge "\${3:-1}" ] && return 0
        kill -0 \$pid 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
alt_enter() { xdotool keydown alt keydown Return; sleep 0.1; xdotool keyup Return keyup alt; }
shoot_until() {
    for i in \$(seq 120); do
        xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/\$1.rgb"
        if python3 "$WORK/same_picture.py" "$WORK/one.rgb" "$WORK/\$1.rgb" 1920 \$2 \$3 \$4 > "$WORK/\$1.result"; then
            echo ok >> "$WORK/\$1.result"
            return 0
        fi
        kill -0 \$pid 2>/dev/null || break
        sleep 0.2
    done
    return 1
}
EOS
if ! skipped_under_wine "Alt+Enter (the library's switch between window and full screen)"; then
    run_display 1920x1080 - 'source "'"$WORK/toggles.sh"'"
        rm -f "'"$WORK"'"/switch*.result
        alt_enter
        wait_line Debug.log "Switched to full screen, 1920 x 1080 (scale 2)." && shoot_until switch1 320 60 2 &&
        alt_enter &&
        wait_line Debug.log "Switched to a 640 x 480 window (scale 1)." && shoot_until switch2 0 0 1 &&
        xdotool key a && wait_line Script.log "key A" &&
        alt_enter &&
        wait_line Debug.log "Switched to full screen, 1920 x 1080 (scale 2)." 2 && shoot_until switch3 320 60 2 &&
        alt_enter &&
        wait_line Debug.log "Switched to a 640 x 480 window (scale 1)." 2 && shoot_until switch4 0 0 1'
    expect_exit 0
    for step in "switch1 full screen: the 2x picture centred on black" "switch2 back in the window: the 1x picture" \
        "switch3 full screen again" "switch4 the window again"; do
        result="$WORK/${step%% *}.result"
        [ -f "$result" ] && head -1 "$result"
        if grep -qx ok "$result" 2>/dev/null; then pass "${step#* }"; else fail "${step#* }"; fi
    done
    expect_log Script.log "key A"
    expect_lines_in_order Debug.log "Showing the game in a 640 x 480 window (scale 1)." \
        "Switched to full screen, 1920 x 1080 (scale 2)." "Switched to a 640 x 480 window (scale 1)." \
        "Switched to full screen, 1920 x 1080 (scale 2)." "Switched to a 640 x 480 window (scale 1)."
    expect_log_end Tovik.log $'Running game...\nGame finished.\n'
    if grep -q "enter seen" "$GAME/Logs/Script.log"; then fail "the game saw the Enter of Alt+Enter"; else
        pass "the game never saw the Enter of Alt+Enter"; fi
fi

echo "== on the demo's title screen Alt+Enter switches and starts no game; Enter then does"
if ! skipped_under_wine "Alt+Enter (the library's switch between window and full screen)"; then
    cp "$SOURCE_GAME_DIR/Content/Lua/Game/Game.lua" "$GAME/Content/Lua/Game/Game.lua"
    # Two switches: by the second, every frame of the first is over and logged.
    READY_LINE="Title screen up" run_display 1920x1080 - 'source "'"$WORK/toggles.sh"'"
        alt_enter
        wait_line Debug.log "Switched to full screen, 1920 x 1080 (scale 2)." && alt_enter &&
        wait_line Debug.log "Switched to a 640 x 480 window (scale 1)." &&
        cp "'"$GAME/Logs/Script.log"'" "'"$WORK/after-switches.log"'" &&
        xdotool key Return && wait_line Script.log "Title screen closed" && xdotool key Escape'
    expect_exit 0
    if [ -f "$WORK/after-switches.log" ] && ! grep -q "Title screen closed" "$WORK/after-switches.log"; then
        pass "Alt+Enter left the title screen up"
    else
        fail "Alt+Enter closed the title screen (or the switches were not logged)"
    fi
    expect_log Script.log "Title screen closed"
fi

finish
