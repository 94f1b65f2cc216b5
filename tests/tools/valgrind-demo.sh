#!/usr/bin/env bash
# Runs the demo game under valgrind's memcheck in Xvfb, through its screens (title, pause), the
# options dialog, the stage and the mouse, until Escape ends it, and fails on any memcheck
# error or any definitely lost byte. Suppressions (tests/tools/valgrind.supp) cover only the X,
# sound and driver libraries, each with its reason.
#   tests/tools/valgrind-demo.sh GAME_DIR      (a normal build's game folder, not a sanitizer build)
# VALGRIND_KEEP=FILE keeps valgrind's report.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh" "$1"
report="$WORK/valgrind.txt"
seconds=${DEMO_SECONDS:-600} # a bound: the driver ends the demo with Escape

# The driver waits until the game saw P let go between the pause and the resume, and each arrow
# key let go before the next.
{ key_watch_lua P ArrowRight ArrowDown ArrowLeft ArrowUp
  cat "$SOURCE_GAME_DIR/Content/Lua/Game/Game.lua"; } > "$GAME/Content/Lua/Game/Game.lua"

# Under memcheck a frame takes a fifth of a second or more: every wait for the game is bounded by
# two minutes, and each key is held until the game logged what it did with it.
cat > "$WORK/drive.sh" <<EOF
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \\
    --track-origins=yes --num-callers=30 --suppressions="$here/valgrind.supp" --gen-suppressions=all \\
    --log-file="$report" "$GAME/tovik" --quit-after $seconds &
pid=\$!
source "$WORK/waits.sh"
WAIT_SECONDS=120
POINTER="300 200"
if focus_game; then
    await "Title screen up"
    hold_until Return "Title screen closed"
    hold_until p "^Paused"
    await "^P seen up" Debug.log
    hold_until p "^Resumed"
    for key in Right Right Down Left Up; do
        name=Arrow\$key
        downs=\$((\$(grep -c "^\$name seen down" "\$LOGS/Debug.log") + 1))
        hold_until_count \$key \$downs "^\$name seen down" Debug.log && await_count \$downs "^\$name seen up" Debug.log
    done
    # The demo reads no mouse: the click only passes through the engine's input.
    xdotool mousemove 200 300 click 1
    # Typed once the menu is on the screen (its white frame around a blue box): a dialog may
    # empty the typed keys when it opens. The pointer is kept off the menu.
    xdotool mousemove 600 20
    hold_until F2 "Options menu open"
    shoot_until menu "ok = pixel(170, 150) == pixel(469, 324) == (255, 255, 255) and pixel(180, 315) == (0, 64, 128)" ||
        python3 "\$WORK/shot.py" "\$WORK/menu.rgb" "print('  the last picture:', pixel(170, 150), pixel(469, 324), pixel(180, 315))"
    xdotool key a o
    await "Options saved"
    hold_until_exit Escape
fi
await_exit
wait \$pid
echo \$? > "$WORK/exit-code"
EOF

echo "== the demo under memcheck"
EXIT=0
PATH="$WORK/bin:$PATH" timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" > "$WORK/stdout.txt" 2>&1 ||
    EXIT=$?
if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
cat "$WORK/stdout.txt" | grep -v "^ALSA lib" || true
[ -n "${VALGRIND_KEEP:-}" ] && cp "$report" "$VALGRIND_KEEP"

expect_exit 0
expect_lines_in_order Script.log "Title screen closed" "Paused" "Resumed" "Options menu open" "Options saved*"
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:" "$report"
if grep -q "ERROR SUMMARY: 0 errors" "$report"; then pass "no memcheck errors"; else
    fail "memcheck errors"
    cat "$report"
fi
if grep -q "definitely lost: 0 bytes" "$report" || grep -q "All heap blocks were freed" "$report"; then
    pass "nothing definitely lost"
else
    fail "memory definitely lost"
fi
finish
