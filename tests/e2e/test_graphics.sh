# What the engine draws, checked on the screen: the demo's title screen and the frame-rate line, the
# frame rate of the first second, sprites drawn before any blender was chosen, and colours at
# the other screen depths.
source "$(dirname "$0")/lib.sh" "$1"

echo "== the demo: its title screen fills the window, the frame-rate line centred at the top in white"
TITLE_FILLS='
green = (24, 48, 24)
ok = pixel(20, 20) == green and pixel(639, 479) == green and pixel(0, 300) == green \
     and pixel(640, 300) == (0, 0, 0) and pixel(300, 480) == (0, 0, 0)'
FRAME_RATE_LINE='
b = box((255, 255, 255), 0, 0, 639, 9)
print("  white at the top:", b)
ok = b is not None and b[1] >= 0 and b[3] <= 7 and abs((b[0] + b[2]) / 2 - 320) <= 4 and b[2] - b[0] >= 40'
run_game_with_shot "Demo started" "$TITLE_FILLS"
expect_exit 0
check_shot "the title screen is dark green from corner to corner of the 640 x 480 window, black beyond" "$TITLE_FILLS"
check_shot "the frame-rate line is white, at the top, centred on x = 320" "$FRAME_RATE_LINE"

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
        -- Hold the second pass so that the screen keeps showing the first frame, until the
        -- test has its picture and makes the file "shot-taken".
        Game.Loggy:Write("holding\n")
        local taken = Game.AbsolutePath .. "shot-taken"
        while not os.rename(taken, taken) do end
        Game:Quit()
    end
end
function Core.Draw(core, target)
    sprite:DrawTrans(target, 20, 200)
    Game.Font:Draw(target, FontDrawType.Centered, 320, 100, Graphics.MakeColor(255, 255, 255), "FPS: 0")
end
EOF2
FIRST_FRAME="
same = all(pixel(x, y) == pixel(x, y + 100) for y in range(0, 8) for x in range(250, 390))
ok = same and box((255, 255, 255), 250, 0, 389, 7) is not None
if ok: open('$GAME/shot-taken', 'w').close()"
run_game_with_shot "holding" "$FIRST_FRAME"
expect_exit 0
check_shot "the top line is exactly the reference text FPS: 0 drawn at y = 100" "$FIRST_FRAME"
check_shot "the sprite drawn translucently before any blender choice is opaque red" '
ok = box((255, 0, 0), 0, 190, 100, 220) == (20, 200, 29, 209, 100)'

echo "== after the first second the frame rate counts the frames"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Loggy:Write("running\n") end
function Core.Draw(core, target)
    Game.Font:Draw(target, FontDrawType.Centered, 320, 100, Graphics.MakeColor(255, 255, 255), "FPS: 0")
end
EOF2
COUNTED='
same = all(pixel(x, y) == pixel(x, y + 100) for y in range(0, 8) for x in range(250, 390))
b = box((255, 255, 255), 0, 0, 639, 9)
print("  white at the top:", b)
ok = not same and b is not None and b[2] - b[0] >= 48'
run_game_with_shot "running" "$COUNTED"
expect_exit 0
check_shot "the top line is a frame rate other than the reference text FPS: 0" "$COUNTED"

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
