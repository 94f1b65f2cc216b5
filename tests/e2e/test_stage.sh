# The demo's stage on the screen: cells outlined by the evening shader, water that ripples
# through its tiles, and the camera following the gardener across a level wider than the view.
source "$(dirname "$0")/lib.sh" "$1"

# One level, 40 cells wide (the view shows 20): the gardener in (2, 6), a pond in (4..6, 2..3).
rm "$GAME"/Content/Levels/*.lua
python3 - > "$GAME/Content/Levels/Wide.lua" <<'EOP'
rows = ['#' * 40] + ['#' + '.' * 38 + '#' for _ in range(11)] + ['#' * 40]
rows[2] = rows[2][:4] + '~~~' + rows[2][7:]
rows[3] = rows[3][:4] + '~~~' + rows[3][7:]
rows[6] = rows[6][:2] + 'G' + rows[6][3:]
rows[9] = rows[9][:30] + '*' + rows[9][31:]
print('return { Name = "Wide", Rows = {')
for row in rows:
    print('    "%s",' % row)
print('} }')
EOP

# The view's top-left corner is at (80, 84), cells are 24 x 24: cell (x, y) starts at
# (80 + 24x, 84 + 24y) while the camera is at (0, 0).
LEVEL_SHOWN='
ok = box((250, 220, 40), 80, 84, 559, 395) == (132, 232, 147, 247, 256)'
WATER='[(30, 90, 200), (50, 110, 220), (70, 130, 230)]'
RIPPLED="
water = $WATER
before = open('$WORK/a.rgb', 'rb').read()
def old(x, y):
    i = (y * 1024 + x) * 3
    return tuple(before[i:i + 3])
cells = [(188 + 24 * x, 144 + 24 * y) for x in range(3) for y in range(2)]
print('  before:', [old(*c) for c in cells], 'after:', [pixel(*c) for c in cells])
ok = all(old(*c) in water and pixel(*c) in water and old(*c) != pixel(*c) for c in cells)"
FOLLOWED='
b = box((250, 220, 40), 80, 84, 559, 395)
print("  yellow:", b, "where the west wall was:", pixel(90, 310))
ok = b == (324, 232, 339, 247, 256) and pixel(90, 310) in ((64, 152, 60), (72, 164, 66))'
export LEVEL_SHOWN RIPPLED FOLLOWED

# Runs the demo and starts a game, then takes screenshot a once the level is drawn, b once the
# water has changed shade (with time, however slowly frames come), and c with Right held until
# the camera has followed the gardener.
cat > "$WORK/drive.sh" <<EOS2
"$GAME/tovik" --quit-after 60 > "$WORK/stdout.txt" 2>&1 & pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    await "Title screen up"
    hold_until Return "Level 1"
    shoot_until a "\$LEVEL_SHOWN"
    shoot_until b "\$RIPPLED"
    xdotool keydown Right; shoot_until c "\$FOLLOWED"; xdotool keyup Right
    hold_until_exit Escape
fi
wait \$pid
echo \$? > "$WORK/exit-code"
EOS2
PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
expect_exit 0
use_shot() { cp "$WORK/$1.rgb" "$WORK/shot.rgb"; }

use_shot a
check_shot "wall cell (0, 0): fill (140, 140, 130), outline three quarters of it" '
ok = pixel(90, 94) == (140, 140, 130) and pixel(80, 84) == (105, 105, 97) and pixel(103, 107) == (105, 105, 97)'
check_shot "grass cells in two shades, each outlined in three quarters of its fill" '
print("  (1, 1):", pixel(114, 118), pixel(104, 108), " (2, 1):", pixel(138, 118), pixel(128, 108))
ok = pixel(114, 118) == (64, 152, 60) and pixel(104, 108) == (48, 114, 45) \
     and pixel(138, 118) == (72, 164, 66) and pixel(128, 108) == (54, 123, 49)'
check_shot "the gardener stands in cell (2, 6)" "$LEVEL_SHOWN"
use_shot b
check_shot "the water ripples: each pond cell shows another shade a moment later" "$RIPPLED"

use_shot c
check_shot "the camera followed the gardener: he is in the view's middle column, the west wall is gone" "$FOLLOWED"

finish
