# tovik-test on the demo game with a test file that opens every kind of dialog: the summary says
# every test passed, the exit code is 0, and nothing crashes without a window.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)
MAKE="$REPO/tests/tools/make_recording.py"

# F2 (48) in frame 1 opens the options; its steps click the "Additive blending" check box, then
# OK; Escape (59) in frame 3 ends the game.
python3 "$MAKE" "$GAME/options.rec" 4 1:48 3:59 \
    --dialog 1:196,196,0/196,196,1/196,196,1/196,196,0/250,297,0/250,297,1/250,297,1/250,297,0
# F2 with no dialog steps: nothing answers the options dialog.
python3 "$MAKE" "$GAME/f2.rec" 4 1:48 3:59
# The mouse over the "No" button of the test's dialog, and over an alert box's second button;
# Escape in frame 2.
python3 "$MAKE" "$GAME/dodialog.rec" 3 --dialog 0:230,190,0/230,190,1/230,190,1/230,190,0 2:59
python3 "$MAKE" "$GAME/alert.rec" 3 --dialog 0:340,245,0/340,245,1/340,245,1/340,245,0 2:59

# A recording plays from the game's start: each replay is in a test file of its own.
DEMO_TESTS="$REPO/tests/e2e/demo"
OUT=$(cd "$GAME" && "$TOOLS/tovik-test" "$DEMO_TESTS/dialogs.lua" "$DEMO_TESTS/options_unanswered.lua" \
    "$DEMO_TESTS/options.lua" "$DEMO_TESTS/dodialog.lua" "$DEMO_TESTS/alert.lua" 2>&1)
EXIT=$?
printf '%s\n' "$OUT"
expect_exit 0
if printf '%s\n' "$OUT" | grep -qxF "8 passed, 0 failed"; then pass "the summary: 8 passed, 0 failed"; else fail "the summary"; fi

finish
