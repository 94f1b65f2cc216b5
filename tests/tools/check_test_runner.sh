# The game test runner on its fixture game: passing and failing tests, their files and lines, the
# summary and the exit codes, replays fed frame by frame, and the runner's own errors.
# Usage: check_test_runner.sh TOVIK_TEST FIXTURE_GAME
set -u
RUNNER=$1
WORK=$(mktemp -d /tmp/tovik-runner.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp -r "$2" "$WORK/game"
GAME="$WORK/game"
HERE=$(dirname "$0")
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

# Right arrow (83) held in frames 1-3, Escape (59) in frame 5; the clock at 0.1 s, then 20 ms a frame.
python3 "$HERE/make_recording.py" "$GAME/walk.rec" 6 1:83 2:83 3:83 5:59 --start 100000000 --step 20000000
# The same cut inside frame 3 (15 header bytes, 55 a frame).
python3 "$HERE/make_recording.py" "$GAME/broken.rec" 6 1:83 --cut $((15 + 3 * 55 + 10))

# A dialog answered in frame 0: the mouse over the "No" button of the fixture's dialog, pressed
# for two steps and released; the same for an alert box's second button; Escape in frame 2.
python3 "$HERE/make_recording.py" "$GAME/dialog.rec" 3 --dialog 0:230,190,0/230,190,1/230,190,1/230,190,0 2:59
python3 "$HERE/make_recording.py" "$GAME/alert.rec" 3 --dialog 0:340,245,0/340,245,1/340,245,1/340,245,0 2:59

# run NAME EXPECTED_EXIT ARGUMENTS...: runs the runner, keeps its output in $OUT.
run() {
    local name=$1 expected=$2
    shift 2
    OUT=$(cd "$GAME" && "$RUNNER" "$@" 2>&1)
    local code=$?
    if [ "$code" -eq "$expected" ]; then pass "$name: exit $code"; else fail "$name: exit $code, expected $expected"; echo "$OUT"; fi
}
# has TEXT: the last output holds TEXT as a whole line.
has() {
    if printf '%s\n' "$OUT" | grep -qxF -- "$1"; then pass "output has: $1"; else fail "output lacks: $1"; printf '%s\n' "$OUT"; fi
}

echo "== the passing file alone"
run "passing tests" 0 Tests/pass.lua
has "6 passed, 0 failed"

echo "== every file of Tests/, with failures reported by file and line"
run "failing tests" 1
has "11 passed, 5 failed"
has "FAIL Tests/fail.lua:3: failures a wrong value"
has "     Tests/fail.lua:3: expected 3, got 2"
has "FAIL Tests/fail.lua:6: failures a table difference"
has '     Tests/fail.lua:6: expected 3, got 2 at ["a"][2]'
has "FAIL Tests/fail.lua:9: failures an engine error"
has "     Tests/fail.lua:9: Key attempted to be accessed was out of bounds. (Logic error?)"
has "FAIL Tests/fail.lua:16: failures a game error raised in a frame"
printf '%s\n' "$OUT" | grep -q "^     .*Content/Lua/Game/Game.lua:25: the walker exploded$" && pass "the game's error where it was raised" ||
    fail "the game's error is not shown as raised"
has "FAIL Tests/fail.lua:19: failures an error that never came"
has "     Tests/fail.lua:19: expected an error, got none"

echo "== the folder given as an option; a test file that does not load"
OUT=$("$RUNNER" --folder "$GAME" "$GAME/Other/broken.lua" 2>&1)
[ $? -eq 1 ] && pass "broken file: exit 1" || fail "broken file: exit code"
has "0 passed, 1 failed"
printf '%s\n' "$OUT" | grep -q "^FAIL Other/broken.lua" && pass "the broken file is named" || fail "the broken file is not named"

echo "== dialogs without a window: stepped, answered by a replay, or a clear error"
run "dialogs" 0 Other/dialogs.lua Other/alert.lua Other/dialog_runs_out.lua
has "7 passed, 0 failed"

echo "== pictures: pixels of the frame, saved and compared with a PNG"
run "pictures" 1 Other/pictures.lua
has "3 passed, 1 failed"
has "FAIL Other/pictures.lua:30: pictures fails on a wrong picture, naming the first differing pixel"
has "     Other/pictures.lua:30: Data/frame.png: the frame differs at (5, 7): (0, 0, 40), the file (100, 100, 100)"

echo "== a test that saves over the game's own file leaves the game folder as it was"
(cd "$GAME" && find . -type f ! -path './Logs/*' -exec sha256sum {} + | sort) > "$WORK/before.txt"
run "saving test" 0 Other/saves.lua
has "2 passed, 0 failed"
has "     (Frames.Run: no frames run, the game has already quit)"
(cd "$GAME" && find . -type f ! -path './Logs/*' -exec sha256sum {} + | sort) > "$WORK/after.txt"
cmp -s "$WORK/before.txt" "$WORK/after.txt" && pass "the game folder's files are unchanged" ||
    { fail "the game folder changed"; diff "$WORK/before.txt" "$WORK/after.txt"; }

echo "== a game that quit in one file runs in the next; an empty TMPDIR is the system's folder"
OUT=$(cd "$GAME" && TMPDIR= "$RUNNER" Other/saves.lua Other/after_quit.lua 2>&1)
[ $? -eq 0 ] && pass "quit, then frames: exit 0" || { fail "quit, then frames: exit code"; echo "$OUT"; }
has "3 passed, 0 failed"

echo "== test paths are taken from the game folder; a missing test is a usage error"
OUT=$(cd "$WORK" && "$RUNNER" --folder "$GAME" Tests/pass.lua 2>&1)
[ $? -eq 0 ] && pass "a path from the game folder: exit 0" || { fail "a path from the game folder"; echo "$OUT"; }
has "6 passed, 0 failed"
OUT=$(cd "$WORK" && "$RUNNER" --folder "$GAME" Tests/none.lua 2>&1)
[ $? -eq 2 ] && pass "a missing test: exit 2" || fail "a missing test: exit code"
printf '%s\n' "$OUT" | grep -q "The test file Tests/none.lua doesn't exist" && pass "the missing test is named" || fail "the missing test is not named"

echo "== without the game script"
run "no game script" 0 --no-game-script Other/no_game_script.lua
has "1 passed, 0 failed"

echo "== a game script that fails counts as a failure of each file"
printf 'Core = {}\nfunction Core.Initialize() error("no start") end\n' > "$GAME/Content/Lua/Game/Game.lua"
run "failing game script" 1 Tests/pass.lua
has "0 passed, 1 failed"
printf '%s\n' "$OUT" | grep -q "no start" && pass "the game's error is shown" || fail "the game's error is not shown"

echo "== a folder that is not there, and one without tests"
OUT=$("$RUNNER" --folder "$WORK/none" 2>&1)
[ $? -eq 2 ] && pass "missing folder: exit 2" || fail "missing folder: exit code"
has "The game folder $WORK/none doesn't exist."
mkdir "$WORK/empty"
OUT=$("$RUNNER" --folder "$WORK/empty" 2>&1)
[ $? -eq 2 ] && pass "no tests: exit 2" || fail "no tests: exit code"

if [ "$FAILURES" -ne 0 ]; then echo "$FAILURES failure(s)"; exit 1; fi
echo "all passed"
