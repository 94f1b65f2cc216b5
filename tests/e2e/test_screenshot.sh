# F12 saves the window's picture as the next numbered PNG in Screenshots/, says so in Debug.log,
# and the file holds what X shows in the window.
source "$(dirname "$0")/lib.sh" "$1"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Loggy:Write("drawing\n") end
function Core.Draw(core, target)
    target:DrawPrimitive(Rectangle.Create(40, 60, 200, 100), PrimitiveMode.Filled, Graphics.MakeColor(250, 20, 30))
    target:DrawPrimitive(Rectangle.Create(300, 200, 21, 33), PrimitiveMode.Filled, Graphics.MakeColor(10, 120, 240))
    target:DrawPrimitive(Point.Create(639, 479), Graphics.MakeColor(255, 255, 0))
    Game.Font:Draw(target, FontDrawType.Centered, Point.Create(320, 400), Graphics.MakeColor(200, 200, 200), "Tovik")
end
EOF2
mkdir -p "$GAME/Screenshots"
: > "$GAME/Screenshots/Screenshot-0001.png" # taken: the next number is used

cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" > "$WORK/stdout.txt" 2>&1 & pid=\$!
DEBUG="$GAME/Logs/Debug.log"
await() { for i in \$(seq 600); do grep -qF -- "\$1" "\$DEBUG" "$GAME/Logs/Script.log" 2>/dev/null && return 0; kill -0 \$pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
await "drawing"
W=\$(timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
xdotool windowfocus --sync "\$W"
xdotool keydown F12; await "Saved the screenshot"; xdotool keyup F12
xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
xdotool keydown Escape
for i in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
PATH="$WORK/bin:$PATH" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
expect_exit 0
expect_log Debug.log "Saved the screenshot Screenshots/Screenshot-0002.png."
PNG="$GAME/Screenshots/Screenshot-0002.png"
if [ -f "$PNG" ] && [ "$(identify -format '%w x %h' "$PNG")" = "640 x 480" ]; then pass "a 640 x 480 PNG"; else fail "no 640 x 480 PNG"; ls -l "$GAME/Screenshots"; fi
convert "$PNG" -depth 8 rgb:"$WORK/saved.rgb" 2>/dev/null
# Pixel for pixel what the window shows, but for the frame counter's line, which the window may
# have redrawn with another second's count since.
if python3 - "$WORK/saved.rgb" "$WORK/shot.rgb" <<'EOP'
import sys
saved, shot = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert len(saved) == 640 * 480 * 3, len(saved)
for y in range(16, 480):
    for x in range(640):
        a, b = saved[(y * 640 + x) * 3:][:3], shot[(y * 1024 + x) * 3:][:3]
        if a != b:
            print("  first differing pixel (%d, %d): file %s, window %s" % (x, y, tuple(a), tuple(b)))
            sys.exit(1)
# The picture is the game's, not a blank one.
assert saved[(80 * 640 + 100) * 3:][:3] == bytes((250, 20, 30)) and saved[(479 * 640 + 639) * 3:][:3] == bytes((255, 255, 0))
EOP
then pass "the PNG equals the window"; else fail "the PNG differs from the window"; fi
finish
