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
# (WIDTHxHEIGHT) with the arguments; once the picture is drawn, takes a screenshot into SHOT (raw
# RGB) when SHOT is not "-", runs ACTIONS (xdotool against the window), then presses Q to end.
run_display() {
    local size=$1 shot=$2 actions=$3
    shift 3
    cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" $* > "$WORK/stdout.txt" 2>&1 &
pid=\$!
for i in \$(seq 300); do
    tr -d "\r" 2>/dev/null < "$GAME/Logs/Script.log" | grep -qx drawn && break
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

# same_picture NAME SCALED SCALED_WIDTH X Y SCALE: the area of SCALED (a raw RGB screenshot
# SCALED_WIDTH wide) at (X, Y) shows the 1x screenshot with every pixel as a SCALE x SCALE square,
# below the frame-rate line; anything else on SCALED outside that area is black when X or Y > 0.
same_picture() {
    if python3 - "$WORK/one.rgb" "$2" "$3" "$4" "$5" "$6" <<'EOP'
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
    then pass "$1"; else fail "$1"; fi
}

echo "== the 1x picture"
run_display 1920x1080 "$WORK/one.rgb" ""
expect_exit 0
expect_log Tovik.log "Showing the game in a 640 x 480 window (scale 1)."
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
expect_log Tovik.log "Showing the game in a 1280 x 960 window (scale 2)."
same_picture "the scale 2 window scaled down is the 1x picture" "$WORK/two.rgb" 1920 0 0 2
expect_log Script.log "click at 200 150"
expect_log Script.log "size 640 x 480"

echo "== full screen on a 1920 x 1080 desktop: the 2x picture centred on black"
run_display 1920x1080 "$WORK/full.rgb" "" --fullscreen
expect_exit 0
expect_log Tovik.log "Showing the game in full screen, 1920 x 1080 (scale 2)."
same_picture "full screen shows the 2x picture at (320, 60)" "$WORK/full.rgb" 1920 320 60 2

echo "== Alt+Enter switches from the window to full screen and back"
# Under Wine on Xvfb the library switched to full screen in one of two runs and back to a window in
# none ("Couldn't switch between window and full screen; staying in full screen, ..."), after
# which the game saw no more keys.
if ! skipped_under_wine "Alt+Enter (the library's switch between window and full screen)"; then
    run_display 1920x1080 - 'xdotool keydown alt keydown Return; sleep 0.3; xdotool keyup Return keyup alt
        for i in $(seq 50); do
            xwd -root -display "$DISPLAY" | convert xwd:- -depth 8 rgb:"'"$WORK/toggled.rgb"'"
            python3 "'"$WORK/shows_green.py"'" "'"$WORK/toggled.rgb"'" 940 480 1920 && break
            sleep 0.2
        done
        W=$(xdotool search --name "^Tovik$" | head -1); xdotool mousemove 5 5; timeout 5 xdotool windowfocus --sync "$W" 2>/dev/null
        xdotool keydown alt keydown Return; sleep 0.3; xdotool keyup Return keyup alt; sleep 0.5'
    expect_exit 0
    expect_lines_in_order Tovik.log "Showing the game in a 640 x 480 window (scale 1)." \
        "Switched to full screen, 1920 x 1080 (scale 2)." "Switched to a 640 x 480 window (scale 1)." "Game finished."
    same_picture "after Alt+Enter the 2x picture is centred on black" "$WORK/toggled.rgb" 1920 320 60 2
fi

finish
