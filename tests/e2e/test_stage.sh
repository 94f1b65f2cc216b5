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

# Runs the demo, starts a game, then: screenshot a, screenshot b once the water has changed, Right held for
# two seconds, screenshot c.
cat > "$WORK/rippled.py" <<'EOP'
import subprocess, sys
def pixels(path):
    return subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True).stdout
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
cells = [((144 + 24 * y) * 1024 + 188 + 24 * x) * 3 for x in range(3) for y in range(2)]
sys.exit(0 if len(a) == len(b) and all(a[i:i + 3] != b[i:i + 3] for i in cells) else 1)
EOP
cat > "$WORK/drive.sh" <<EOS2
"$GAME/tovik" --quit-after 30 > "$WORK/stdout.txt" 2>&1 & pid=\$!
W=\$(timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
xdotool mousemove 320 240
xdotool windowfocus --sync "\$W"
for i in \$(seq 100); do grep -qF "Title screen up" "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
xdotool keydown Return; sleep 0.2; xdotool keyup Return
for i in \$(seq 100); do grep -qF "Level 1" "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
sleep 0.3
xwd -root -display "\$DISPLAY" > "$WORK/a.xwd"
# The water changes shade with time, however slowly frames come: shot b is taken again until
# every pond cell has changed (or 10 times).
for try in \$(seq 10); do
    sleep 0.5
    xwd -root -display "\$DISPLAY" > "$WORK/b.xwd"
    python3 "$WORK/rippled.py" "$WORK/a.xwd" "$WORK/b.xwd" && break
done
xdotool keydown Right; sleep 2; xdotool keyup Right; sleep 0.3
xwd -root -display "\$DISPLAY" > "$WORK/c.xwd"
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait \$pid
echo \$? > "$WORK/exit-code"
EOS2
PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
expect_exit 0
use_shot() { convert "$WORK/$1.xwd" -depth 8 rgb:"$WORK/shot.rgb"; }

# The view's top-left corner is at (80, 84), cells are 24 x 24: cell (x, y) starts at
# (80 + 24x, 84 + 24y) while the camera is at (0, 0).
use_shot a
check_shot "wall cell (0, 0): fill (140, 140, 130), outline three quarters of it" '
ok = pixel(90, 94) == (140, 140, 130) and pixel(80, 84) == (105, 105, 97) and pixel(103, 107) == (105, 105, 97)'
check_shot "grass cells in two shades, each outlined in three quarters of its fill" '
print("  (1, 1):", pixel(114, 118), pixel(104, 108), " (2, 1):", pixel(138, 118), pixel(128, 108))
ok = pixel(114, 118) == (64, 152, 60) and pixel(104, 108) == (48, 114, 45) \
     and pixel(138, 118) == (72, 164, 66) and pixel(128, 108) == (54, 123, 49)'
check_shot "the gardener stands in cell (2, 6)" '
ok = box((250, 220, 40), 80, 84, 559, 395) == (132, 232, 147, 247, 256)'
water='[(30, 90, 200), (50, 110, 220), (70, 130, 230)]'
cp "$WORK/shot.rgb" "$WORK/a.rgb"
use_shot b
check_shot "the water ripples: each pond cell shows another shade a moment later" "
water = $water
before = open('$WORK/a.rgb', 'rb').read()
def old(x, y):
    i = (y * 1024 + x) * 3
    return tuple(before[i:i + 3])
cells = [(188 + 24 * x, 144 + 24 * y) for x in range(3) for y in range(2)]
print('  before:', [old(*c) for c in cells], 'after:', [pixel(*c) for c in cells])
ok = all(old(*c) in water and pixel(*c) in water and old(*c) != pixel(*c) for c in cells)"

use_shot c
check_shot "the camera followed the gardener: he is in the view's middle column, the west wall is gone" '
b = box((250, 220, 40), 80, 84, 559, 395)
print("  yellow:", b, "where the west wall was:", pixel(90, 310))
ok = b == (324, 232, 339, 247, 256) and pixel(90, 310) in ((64, 152, 60), (72, 164, 66))'

finish
