# Dialogs in the real executable: the demo's options menu opened with F2 over its title screen,
# seen on the screen (its frame and its text), answered with the keyboard, and its choices saved
# in the options file.
source "$(dirname "$0")/lib.sh" "$1"
OPTIONS="$GAME/Data/Game/Options.state"

# What the open menu shows: its white frame around a blue box, its title and its OK button.
MENU_FRAME='
white, blue = (255, 255, 255), (0, 64, 128)
print("  corners:", pixel(170, 150), pixel(469, 324), "inside:", pixel(180, 315))
ok = pixel(170, 150) == white and pixel(469, 324) == white and pixel(469, 150) == white and pixel(180, 315) == blue'
MENU_TITLE='
n = count((255, 255, 255), 290, 160, 350, 168)
print("  white title pixels:", n, "left of it:", count((255, 255, 255), 175, 160, 280, 168))
ok = n > 40 and count((255, 255, 255), 175, 160, 280, 168) == 0'
MENU_BUTTON='
print("  button label pixels:", count((255, 255, 255), 202, 287, 297, 306))
ok = pixel(200, 285) == (255, 255, 255) and count((255, 255, 255), 230, 290, 270, 305) > 10'
# The whole menu is waited for: the library draws its elements one by one (under Wine the frame
# showed before the title and the button).
export MENU_SHOWN="$MENU_FRAME
frame = ok
$MENU_TITLE
title = ok
$MENU_BUTTON
ok = frame and title and ok"

# Runs the demo under Xvfb: holds F2 until the menu opens, takes a screenshot into $WORK/shot.rgb
# once it shows the menu, then types KEYS (xdotool key names; the dialog reads them from the typed
# keys in order) and holds Escape once the menu has closed. Sets EXIT.
run_menu() {
    local keys=$1
    cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
POINTER="600 20" # off the menu, so the library's pointer is not in the picture
if focus_game; then
    hold_until F2 "Options menu open"
    shoot_until shot "\$MENU_SHOWN"
    for key in $keys; do xdotool key "\$key"; done
    await "Options menu closed"
    hold_until_exit Escape
fi
await_exit
kill \$pid 2>/dev/null
wait \$pid
EOS
    EXIT=0
    rm -f "$WORK/shot.rgb"
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
}

boolean_option() {
    python3 - "$OPTIONS" "$1" <<'EOP'
import struct, sys
data, key = open(sys.argv[1], 'rb').read(), sys.argv[2].encode()
# An entry: type tag, value, key; a Boolean's value is one byte.
tag = struct.pack('<i', 7) + b'Boolean'
at = data.find(struct.pack('<i', len(key)) + key)
print('true' if at > 0 and data[at - 1] == 1 and data[at - 1 - len(tag):at - 1] == tag else 'false')
EOP
}

# Under Wine, letters typed into the open options dialog are not seen reliably: of "a a" only
# one toggled, of "s a" none, while the OK button's letter, Return and Escape always worked. It
# is not key timing (presses and releases reach the script within 45 ms), the library's
# character lookup (ToAscii gives the letters on every thread), nor the window's place. The
# pictures, OK and Cancel are still checked there.
LETTERS_UNDER_WINE="letters typed into the options dialog are not seen reliably under Wine (see above)"

echo "== F2 shows the options menu; A toggles additive blending, OK saves it"
[ "$(boolean_option EnableAdditiveBlending)" = true ] && pass "the demo starts with additive blending" ||
    fail "the demo options do not enable additive blending"
run_menu "a o"
expect_exit 0
check_shot "the menu's frame is white around a blue box" "$MENU_FRAME"
check_shot "the title is written in white, centred over the box" "$MENU_TITLE"
check_shot "the OK button is framed and labelled" "$MENU_BUTTON"
expect_log Script.log "Options menu closed by element 8"
if ! skipped_under_wine "$LETTERS_UNDER_WINE"; then
    expect_log Script.log "Options menu open
Options saved: additive false, translucent true, sound true
Options menu closed by element 8
"
    [ "$(boolean_option EnableAdditiveBlending)" = false ] && pass "additive blending saved as off" ||
        fail "additive blending not saved as off"
fi
[ "$(boolean_option EnableTranslucentBlending)" = true ] && pass "translucent blending kept" ||
    fail "translucent blending changed"
[ "$(boolean_option SoundEffects)" = true ] && pass "the sound switch saved as on" ||
    fail "the sound switch not saved as on"

echo "== Cancel leaves the options as they were"
cp "$OPTIONS" "$WORK/before.state"
run_menu "t c"
expect_exit 0
expect_log Script.log "Options menu closed by element 9"
[ "$(boolean_option EnableTranslucentBlending)" = true ] && pass "translucent blending unchanged" ||
    fail "translucent blending changed by Cancel"

echo "== S switches the sound effects off, OK saves it"
if ! skipped_under_wine "$LETTERS_UNDER_WINE"; then
    run_menu "s o"
    expect_exit 0
    expect_log Script.log "Options saved: additive false, translucent true, sound false"
    [ "$(boolean_option SoundEffects)" = false ] && pass "the sound switch saved as off" ||
        fail "the sound switch not saved as off"
fi

finish
