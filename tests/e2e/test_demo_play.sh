# The demo game played: the title screen, a walk that picks flowers (score and screen), pause, the
# screenshot the README shows, and a game lost to a beetle, its high score saved and a new game
# started from the title screen.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)
# The screenshot goes into the build folder, beside the game folder; docs/screenshot.png is a
# copy of it made by hand.
SCREENSHOT="$SOURCE_GAME_DIR/../screenshot.png"

# The drivers wait until the game saw P let go before pressing it again.
{ key_watch_lua P; cat "$SOURCE_GAME_DIR/Content/Lua/Game/Game.lua"; } > "$GAME/Content/Lua/Game/Game.lua"

# drive ACTIONS: runs the game with the window focused and ACTIONS (shell, with the helpers of
# waits.sh) run against it once it runs its frames, then holds Escape until it ends. Sets EXIT.
drive() {
    cat > "$WORK/drive.sh" <<EOF
"$GAME/tovik" --quit-after 60 > "$WORK/stdout.txt" 2>&1 & pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    $1
    hold_until_exit Escape
fi
wait \$pid
echo \$? > "$WORK/exit-code"
EOF
    rm -f "$WORK/exit-code" "$WORK"/*.rgb
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
    EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
}
# use_shot NAME: makes the screenshot NAME the one check_shot reads.
use_shot() { cp "$WORK/$1.rgb" "$WORK/shot.rgb"; }

# What the pictures must show: the drivers take screenshots until one does, the checks say why not.
TITLE='
gold = (250, 220, 40)
print("  gold in the name:", count(gold, 200, 70, 440, 77), "in the prompt:", count(gold, 240, 360, 400, 367))
ok = count(gold, 200, 70, 440, 77) > 60 and count(gold, 240, 360, 400, 367) > 60 and pixel(100, 300) == (24, 48, 24)'
# The view's top-left corner is at (80, 84) and cells are 24 pixels: cell (x, y) starts at
# (80 + 24x, 84 + 24y). The gardener started in cell (2, 6); the wall stops him in (10, 6).
AT_THE_WALL='
b = box((250, 220, 40), 80, 84, 559, 395)
print("  yellow in the view:", b)
ok = b == (324, 232, 339, 247, 256) and pixel(323, 231) == (120, 70, 20)'
PAUSED='
grass, dimmed = (72, 164, 66), pixel(114, 142)
print("  grass in (1, 2):", dimmed, "banner:", pixel(222, 412))
ok = all(0 < d < g * 0.5 for d, g in zip(dimmed, grass)) and pixel(222, 412) == (160, 0, 0)'
RESULT='
gold, white = (250, 220, 40), (255, 255, 255)
print("  result line:", count(gold, 160, 170, 480, 177), "first high score:", count(white, 240, 232, 420, 239))
ok = count(gold, 160, 170, 480, 177) > 100 and count(white, 240, 232, 420, 239) > 40'
export TITLE AT_THE_WALL PAUSED RESULT

echo "== the title screen, then a walk east along row 6 of the front lawn"
# Right is held until the picture shows the gardener at the wall.
drive 'await "Title screen up"; shoot_until title "$TITLE"
    hold_until Return "Level 1"
    xdotool keydown Right; shoot_until walk "$AT_THE_WALL"; xdotool keyup Right
    hold_until p "^Paused"; shoot_until paused "$PAUSED"
    await "^P seen up" Debug.log; hold_until p "^Resumed"'
expect_exit 0
use_shot title
check_shot "the title screen: its name and 'Press Enter to play' in gold on dark green" "$TITLE"
expect_lines_in_order Script.log "Title screen up" "New game" "Level 1: Front lawn, 10 flowers" \
    "Flower picked: score 10, 9 left" "Flower picked: score 20, 8 left" "Flower picked: score 30, 7 left"
if grep -q "^Bitten" "$GAME/Logs/Script.log"; then fail "bitten on the walk"; else pass "not bitten on the walk"; fi

use_shot walk
check_shot "the gardener is a yellow square outlined in brown in cell (10, 6)" "$AT_THE_WALL"
check_shot "the flowers of cells (4, 6), (6, 6) and (8, 6) are picked; the one in (3, 9) is there" '
pink = (240, 120, 190)
cells = [count(pink, 80 + 24 * x, 228, 103 + 24 * x, 251) for x in (4, 6, 8)]
print("  petals in the picked cells:", cells, "in (3, 9):", count(pink, 152, 300, 175, 323))
ok = cells == [0, 0, 0] and count(pink, 152, 300, 175, 323) > 100'
check_shot "the walls are stone outlined in the evening shade; the score panel reads on" '
ok = pixel(90, 94) == (140, 140, 130) and pixel(80, 84) == (105, 105, 97) and count((255, 255, 255), 84, 26, 160, 33) > 30'

use_shot paused
check_shot "paused: the garden dimmed by translucent black, the red banner below it" "$PAUSED"

convert -size 1024x768 -depth 8 "rgb:$WORK/walk.rgb" -crop 640x480+0+0 +repage "png:$SCREENSHOT"
size=$(identify -format '%w x %h, %k colours' "$SCREENSHOT" 2>/dev/null)
if [[ "$size" =~ ^640\ x\ 480,\ ([0-9]+)\ colours$ ]] && [ "${BASH_REMATCH[1]}" -ge 16 ]; then
    pass "screenshot $SCREENSHOT: $size"
else
    fail "screenshot $SCREENSHOT: '$size'"
fi
shown=$(identify -format '%w x %h' "$REPO/docs/screenshot.png" 2>/dev/null)
if [ "$shown" = "640 x 480" ] && grep -qF "docs/screenshot.png" "$REPO/README.md"; then
    pass "the README shows docs/screenshot.png, a window-sized picture"
else
    fail "docs/screenshot.png ('$shown') missing or not shown by the README"
fi

echo "== a game lost to a crawler: three bites, the score kept as a high score, a new game"
# Levels are data: this folder holds one level, a trap, found by the same directory search.
rm "$GAME"/Content/Levels/*.lua
cat > "$GAME/Content/Levels/Trap.lua" <<'EOF'
return {
    Name = "Trap",
    Rows = {
        "##########",
        "#G*.....c#",
        "#........#",
        "#*.......#",
        "##########",
    },
}
EOF
drive 'await "Title screen up"; hold_until Return "Level 1"; hold_until Right "Flower picked"
    await "Game over"; shoot_until over "$RESULT"
    hold_until Return "New game"; await_count 2 "Level 1: Trap"'
expect_exit 0
expect_lines_in_order Script.log "Found 1 levels" "Level 1: Trap, 2 flowers" "Flower picked: score 10, 1 left" \
    "Bitten: 2 lives left" "Bitten: 1 lives left" "Bitten: 0 lives left" \
    "High score 10 saved at rank 1" "Game over: 10 points, high score number 1" "Title screen up" \
    "New game" "Level 1: Trap, 2 flowers"
use_shot over
check_shot "the title screen tells the result in gold and lists the high score" "$RESULT"
if python3 - "$GAME/Data/Game/HighScores.state" <<'EOP'
import struct, sys
data = open(sys.argv[1], 'rb').read()
def entry(tag, value, key):   # a state entry: tag, value, key; strings are length-prefixed
    s = lambda b: struct.pack('<i', len(b)) + b
    return s(tag) + value + s(key)
wanted = [entry(b'Number', struct.pack('<d', 10.0), b'Score1'), entry(b'String', struct.pack('<i', 4) + b'Trap', b'Level1')]
sys.exit(0 if all(w in data for w in wanted) else 1)
EOP
then pass "HighScores.state holds Score1 = 10 and Level1 = Trap"; else fail "HighScores.state lacks the score"; xxd "$GAME/Data/Game/HighScores.state" | head; fi

echo "== two levels cleared in the order of their file names: the game is won"
rm "$GAME"/Content/Levels/*.lua
for name in 2-Second 1-First; do
    printf 'return { Name = "%s", Rows = { "#####", "#G*.#", "#####" } }\n' "$name" > "$GAME/Content/Levels/$name.lua"
done
# Right is held from the first level into the second.
drive 'await "Title screen up"; hold_until Return "Level 1"; hold_until Right "Every garden kept"
    await_count 2 "^Title screen up"'
expect_exit 0
# Each level: 10 for the flower and 50 for each life left.
expect_lines_in_order Script.log "Found 2 levels" "Level 1: 1-First, 1 flowers" "Flower picked: score 10, 0 left" \
    "Level 2: 2-Second, 1 flowers" "Flower picked: score 170, 0 left" \
    "Every garden kept: 320 points, high score number 1" "Title screen up"

echo "== the next run reads the high scores back"
drive 'await "High scores loaded"'
expect_exit 0
expect_log Script.log "High scores loaded from $GAME/Data/Game/HighScores.state"

finish
