# What the engine draws, checked on the screen: the demo's shapes and the frame-rate line, the
# frame rate of the first second, sprites drawn before any blender was chosen, and colours at
# the other screen depths.
source "$(dirname "$0")/lib.sh" "$1"

# run_game_with_shot TEXT DELAY [ARGUMENT...]: runs the game under Xvfb; once Script.log contains
# TEXT, waits DELAY seconds and takes a screenshot into $WORK/shot.rgb (raw RGB, 1024 x 768).
# Sets EXIT.
run_game_with_shot() {
    EXIT=0
    local text=$1 delay=$2
    shift 2
    cat > "$WORK/shoot.sh" <<EOF2
"$GAME/tovik" $* & pid=\$!
for i in \$(seq 200); do grep -qF "$text" "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
sleep $delay
xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
wait \$pid
echo \$? > "$WORK/exit-code"
EOF2
    rm -f "$WORK/shot.rgb"
    PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/shoot.sh" \
        > "$WORK/stdout.txt" 2>&1 || EXIT=$?
    # The game's own exit code, whatever xvfb-run's clean-up does (see run_game).
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
    rm -f "$WORK/exit-code"
}

# check_shot NAME PYTHON: runs PYTHON with `pixel(x, y)` giving (r, g, b) of the screenshot and
# `box(colour, x0, y0, x1, y1)` giving the bounding box (left, top, right, bottom) and count of
# the pixels of that colour inside the inclusive area; the code sets `ok`.
check_shot() {
    if python3 - "$WORK/shot.rgb" "$2" <<'EOP'
import sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 1024 * 768 * 3, len(data)
def pixel(x, y):
    i = (y * 1024 + x) * 3
    return tuple(data[i:i + 3])
def box(colour, x0, y0, x1, y1):
    found = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if pixel(x, y) == colour]
    if not found:
        return None
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs), min(ys), max(xs), max(ys), len(found))
ok = False
exec(sys.argv[2])
if not ok:
    print("  check failed: " + sys.argv[2].strip().splitlines()[-1])
sys.exit(0 if ok else 1)
EOP
    then pass "$1"; else fail "$1"; fi
}

echo "== the demo: its blue panel and the frame-rate line centred at the top in white"
run_game_with_shot "Demo started" 1.5 --quit-after 3
expect_exit 0
check_shot "the panel is blue inside and outlined in white" '
ok = pixel(50, 70) == (0, 96, 192) and pixel(198, 158) == (0, 96, 192) and pixel(40, 60) == (255, 255, 255) \
     and pixel(199, 159) == (255, 255, 255) and pixel(200, 160) == (0, 0, 0)'
check_shot "the frame-rate line is white, at the top, centred on x = 320" '
b = box((255, 255, 255), 0, 0, 639, 9)
print("  white at the top:", b)
ok = b is not None and b[1] >= 0 and b[3] <= 7 and abs((b[0] + b[2]) / 2 - 320) <= 4 and b[2] - b[0] >= 40'

echo "== the frame rate reads 0 in the first second; DrawTrans before any blender is opaque"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frame = 0
function Core.Initialize(core)
    sprite = Bitmap.Create(10, 10, Graphics.MakeColor(255, 0, 0))
    -- Boxes of the default font come and go; the font stays.
    for i = 1, 100 do local f = Game.Font end
    collectgarbage() collectgarbage()
end
function Core.Update(core)
    frame = frame + 1
    if frame == 2 then
        -- Hold the second pass so that the screen keeps showing the first frame.
        Game.Loggy:Write("holding\n")
        local start = os.time()
        while os.time() - start < 4 do end
        Game:Quit()
    end
end
function Core.Draw(core, target)
    sprite:DrawTrans(target, 20, 200)
    Game.Font:Draw(target, FontDrawType.Centered, 320, 100, Graphics.MakeColor(255, 255, 255), "FPS: 0")
end
EOF2
run_game_with_shot "holding" 1
expect_exit 0
check_shot "the top line is exactly the reference text FPS: 0 drawn at y = 100" '
same = all(pixel(x, y) == pixel(x, y + 100) for y in range(0, 8) for x in range(250, 390))
ok = same and box((255, 255, 255), 250, 0, 389, 7) is not None'
check_shot "the sprite drawn translucently before any blender choice is opaque red" '
ok = box((255, 0, 0), 0, 190, 100, 220) == (20, 200, 29, 209, 100)'

echo "== at a 16-bit screen: colours of that depth and a packed alpha that reads 0"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
local log = function(text) Game.Loggy:Write(text .. "\n") end
function Core.Initialize(core)
    local red = Graphics.MakeColor(255, 0, 0)
    log("alpha " .. Graphics.GetAlpha(Graphics.MakeColor(1, 2, 3, 4)))
    log("red " .. Graphics.GetRed(red) .. " " .. Graphics.GetGreen(red) .. " " .. Graphics.GetBlue(red))
end
function Core.Update(core) Game:Quit() end
function Core.Draw(core, target)
    Bitmap.Create(4, 4, Graphics.MakeColor(0, 255, 0)):DrawTrans(target, 0, 0)
    Graphics.SetTranslucentBlender(100)
    Bitmap.Create(4, 4, Graphics.MakeColor(0, 255, 0)):DrawTrans(target, 0, 0)
    Graphics.SetSolidMode()
end
EOF2
XVFB_DEPTH=16 run_game
expect_exit 0
expect_log Script.log $'alpha 0\nred 255 0 0\n'

echo "== at an 8-bit screen translucent drawing falls back to solid drawing"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Update(core) Game:Quit() end
function Core.Draw(core, target)
    local sprite = Bitmap.Create(4, 4, 3)
    sprite:DrawTrans(target, 0, 0)
    Graphics.SetTranslucentBlender(100)
    Graphics.SetAdditiveBlender(100)
    sprite:DrawTrans(target, 0, 0)
    target:DrawPrimitive(Rectangle.Create(0, 0, 9, 9), PrimitiveMode.Filled, 7)
    Graphics.SetAlphaBlender()
    target:DrawPrimitive(Point.Create(1, 1), 7)
    Game.Loggy:Write("depth 8 drawn " .. Graphics.GetRed(100000) .. "\n")
end
EOF2
XVFB_DEPTH=8 run_game
expect_exit 0
expect_log Script.log "depth 8 drawn "

finish
