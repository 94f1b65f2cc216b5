#!/usr/bin/env bash
# Runs the demo game under valgrind's memcheck in Xvfb, through its screens (title, pause), the
# options dialog, the stage and the mouse, until it quits by itself, and fails on any memcheck
# error or any definitely lost byte. Suppressions (tests/tools/valgrind.supp) cover only the X,
# sound and driver libraries, each with its reason.
#   tests/tools/valgrind-demo.sh GAME_DIR      (a normal build's game folder, not a sanitizer build)
# VALGRIND_KEEP=FILE keeps valgrind's report.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh" "$1"
report="$WORK/valgrind.txt"
seconds=${DEMO_SECONDS:-45}

cat > "$WORK/drive.sh" <<EOF
log="$GAME/Logs/Script.log"
wait_for() { # TEXT SECONDS
    for i in \$(seq \$((\$2 * 10))); do grep -qF "\$1" "\$log" 2>/dev/null && return 0; sleep 0.1; done
    echo "timed out waiting for: \$1"
    return 1
}
# Under memcheck a frame takes a fifth of a second or more: keys are held for a second.
press() { xdotool keydown "\$1"; sleep 1; xdotool keyup "\$1"; sleep 1; }
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \\
    --track-origins=yes --num-callers=30 --suppressions="$here/valgrind.supp" --gen-suppressions=all \\
    --log-file="$report" "$GAME/tovik" --quit-after $seconds &
pid=\$!
wait_for "Title screen up" 120
# The window sits at (0, 0) with no window manager: the pointer over it gives it the keys.
xdotool mousemove 300 200
for i in \$(seq 20); do
    W=\$(timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
    xdotool windowfocus --sync "\$W" 2> /dev/null && break
    sleep 1
done
press Return
wait_for "Title screen closed" 30
press p
wait_for "Paused" 30
press p
wait_for "Resumed" 30
for key in Right Right Down Left Up space; do press \$key; done
xdotool mousemove 200 300 click 1
sleep 1
press F2
wait_for "Options menu open" 30
sleep 2
press a
press o
wait_for "Options saved" 30
wait \$pid
echo \$? > "$WORK/exit-code"
EOF

echo "== the demo under memcheck for $seconds seconds of game time"
EXIT=0
PATH="$WORK/bin:$PATH" timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" > "$WORK/stdout.txt" 2>&1 ||
    EXIT=$?
if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
cat "$WORK/stdout.txt" | grep -v "^ALSA lib" || true
[ -n "${VALGRIND_KEEP:-}" ] && cp "$report" "$VALGRIND_KEEP"

expect_exit 0
expect_lines_in_order Script.log "Title screen closed" "Paused" "Resumed" "Options menu open" "Options saved*" "Demo ran*"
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
