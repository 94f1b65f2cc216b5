# The demo's garden stage on the screen: its tiles outlined by the shader, the gardener and the
# beetles over them, and the gardener walked east by holding the Right control.
source "$(dirname "$0")/lib.sh" "$1"

# Runs the demo, waits until it has started and the garden is drawn, runs ACTIONS with the window
# focused, then takes a screenshot.
shoot_after() {
    cat > "$WORK/shoot.sh" <<EOS
"$GAME/tovik" --quit-after 8 > "$WORK/stdout.txt" 2>&1 & pid=\$!
for i in \$(seq 200); do grep -qF "Demo started" "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
W=\$(timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
xdotool mousemove 320 240
xdotool windowfocus --sync "\$W"
sleep 0.5
$1
xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
wait \$pid
EOS
    rm -f "$WORK/shot.rgb"
    EXIT=0
    PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/shoot.sh" || EXIT=$?
}

# The view's top-left corner is at (456, 196), cells are 8 x 8; the gardener starts in cell (3, 3).
echo "== the garden: walls and grass outlined in a darker shade of their fill, the gardener at (3, 3)"
shoot_after 'true'
expect_exit 0
check_shot "the wall cell at (0, 0): fill (140, 140, 130), outline three quarters of it" '
ok = pixel(459, 199) == (140, 140, 130) and pixel(456, 196) == (105, 105, 97) and pixel(463, 203) == (105, 105, 97)'
check_shot "the grass cell at (1, 1): fill (60, 150, 60), outline (45, 112, 45)" '
ok = pixel(467, 207) == (60, 150, 60) and pixel(464, 204) == (45, 112, 45)'
check_shot "the gardener is a yellow 6 x 6 square in cell (3, 3); beetles are red" '
print("  yellow:", box((250, 220, 40), 456, 196, 615, 291), "red:", box((200, 40, 30), 456, 196, 615, 291))
ok = box((250, 220, 40), 456, 196, 615, 291) == (481, 221, 486, 226, 36) and box((200, 40, 30), 456, 196, 615, 291) is not None'

echo "== holding Right walks the gardener east along its row, up to the pond"
shoot_after 'xdotool keydown Right; sleep 1.5; xdotool keyup Right; sleep 0.2'
expect_exit 0
check_shot "the gardener stands further east in the same row" '
b = box((250, 220, 40), 456, 196, 615, 291)
print("  yellow:", b)
ok = b is not None and b[4] == 36 and b[1] == 221 and b[0] >= 481 + 3 * 8'

finish
