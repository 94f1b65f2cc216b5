# Record and replay: a run of a fixture game with keys pressed is recorded, then replayed with no
# keys to the same script log and the same final picture; broken or mismatched recordings end the
# run with a logged failure that names the file.
source "$(dirname "$0")/lib.sh" "$1"
FIXTURE=$(cd "$(dirname "$0")/../games/replay" && pwd)
MAKE_RECORDING="$(dirname "$0")/../tools/make_recording.py"
cp "$FIXTURE/Content/Lua/Game/Game.lua" "$GAME/Content/Lua/Game/Game.lua"
cp "$FIXTURE/Data/Game/Controls.xml" "$GAME/Data/Game/Controls.xml"
RECORDING="$WORK/run.rec"

# drive SHOT ENVIRONMENT ACTIONS: runs the game with the environment setting under Xvfb while
# ACTIONS (xdotool commands and the helpers of waits.sh) run against its window once it runs its
# frames; once the game logs "frozen", takes screenshots until one shows the square where the
# game froze it and keeps it in SHOT (raw RGB, 1024 x 768). Sets EXIT.
drive() {
    local shot=$1 environment=$2 actions=$3
    rm -f "$GAME"/Logs/*.log "$shot"
    cat > "$WORK/drive.sh" <<EOS
env $environment "$GAME/tovik" > "$WORK/stdout.txt" 2>&1 &
pid=\$!
source "$WORK/waits.sh"
# square_at_least X Y: the square's last logged position is at least (X, Y).
square_at_least() {
    tr -d '\\r' < "\$LOGS/Script.log" | awk -v x=\$1 -v y=\$2 '/^[0-9]/ { p = \$4 >= x && \$5 >= y } END { exit !p }'
}
frozen_position() { tr -d '\\r' < "\$LOGS/Script.log" | awk '/^frozen\$/ { getline; print int(\$4), int(\$5); exit }'; }
frozen_line_logged() { [ -n "\$(frozen_position)" ]; }
if focus_game; then
    : the actions, if any
    $actions
fi
if await_count 1 "^frozen\$" && until_true "the frozen frame's line" frozen_line_logged; then
    read -r x y < <(frozen_position)
    shoot_until shot "b = box((255, 220, 0), 0, 12, 639, 479); ok = b is not None and b[:2] == (\$x, \$y)" &&
        cp "\$WORK/shot.rgb" "$shot"
fi
await_exit
kill \$pid 2>/dev/null
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
}

# The log without its first line (the banner with the date).
log_body() { tail -n +2 "$GAME/Logs/$1"; }

echo "== recording a run with keys held"
# Each key is held until the square has moved by it: right, then down and right together.
KEYS='xdotool keydown Right; until_true "the square moved right" square_at_least 230 0; xdotool keyup Right
    xdotool keydown Down; until_true "the square moved down" square_at_least 0 215
    xdotool keydown Right; until_true "the square moved down and right" square_at_least 240 230
    xdotool keyup Right; xdotool keyup Down
    xdotool type --delay 50 ab
    hold_until s "^frozen$"'
drive "$WORK/recorded.rgb" "TOVIK_RECORD=$RECORDING" "$KEYS"
expect_exit 0
expect_log Tovik.log "Recording input to $RECORDING."
log_body Script.log > "$WORK/recorded.log"
cp "$GAME/Logs/Tovik.log" "$WORK/recorded-tovik.log"
# The keys moved the square right and down (from 200, 200), by amounts that depend on the frame
# times and on when the keys arrive.
if python3 - "$WORK/recorded.log" <<'EOP'
import sys
lines = [l.split() for l in open(sys.argv[1]) if l[0].isdigit()]
x, y = float(lines[-1][3]), float(lines[-1][4])
times = {l[2] for l in lines[1:]}
sys.exit(0 if x > 200 and y > 200 and len(times) > 1 else 1)
EOP
then pass "the keys moved the square"; else fail "the recorded run did not move"; tail -3 "$WORK/recorded.log"; fi

echo "== replaying it without keys"
drive "$WORK/replayed.rgb" "TOVIK_REPLAY=$RECORDING" ""
expect_exit 0
expect_log Tovik.log "Replaying input from $RECORDING ("
log_body Script.log > "$WORK/replayed.log"
if cmp -s "$WORK/recorded.log" "$WORK/replayed.log"; then pass "the same script log, frame by frame"
else fail "the script logs differ"; diff "$WORK/recorded.log" "$WORK/replayed.log" | head -10; fi
# The 640 x 480 window; the frame rate line at its top is left out: the picture was taken at a
# moment of wall time, not at a frame, and the rate is the only thing that changes while frozen.
if python3 - "$WORK/recorded.rgb" "$WORK/replayed.rgb" <<'EOP'
import sys
a, b = (open(p, 'rb').read() for p in sys.argv[1:3])
def rows(data):
    return [data[(y * 1024) * 3:(y * 1024 + 640) * 3] for y in range(12, 480)]
ra, rb = rows(a), rows(b)
yellow = sum(r.count(bytes((255, 220, 0))) for r in ra)
sys.exit(0 if ra == rb and yellow >= 144 else 1)
EOP
then pass "the same final picture"; else fail "the pictures differ (or show no square)"; fi

echo "== a cut recording ends the replay at start-up, naming the file"
head -c 100 "$RECORDING" > "$WORK/cut.rec"
drive "$WORK/none.rgb" "TOVIK_REPLAY=$WORK/cut.rec" ""
expect_exit 1
expect_log Tovik.log "Couldn't initialize game.
The replay file $WORK/cut.rec is truncated: it ends in frame 1 of"

echo "== a recording of another format version"
python3 - "$RECORDING" "$WORK/version.rec" <<'EOP'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[8] = 2
open(sys.argv[2], 'wb').write(data)
EOP
drive "$WORK/none.rgb" "TOVIK_REPLAY=$WORK/version.rec" ""
expect_exit 1
expect_log Tovik.log "The replay file $WORK/version.rec is of format version 2; this engine reads version 1."

echo "== a recording shorter than the run, and one longer"
python3 "$MAKE_RECORDING" "$WORK/short.rec" 10
drive "$WORK/none.rgb" "TOVIK_REPLAY=$WORK/short.rec" ""
expect_exit 1
expect_log Tovik.log "Couldn't run game.
The replay $WORK/short.rec ended after 10 frames, but the game is still running."
python3 "$MAKE_RECORDING" "$WORK/long.rec" 200 2:19
drive "$WORK/none.rgb" "TOVIK_REPLAY=$WORK/long.rec" ""
expect_exit 1
expect_log Tovik.log "The game ended after 103 frames, but the replay $WORK/long.rec has 200 frames."

echo "== the window's close button ends a replay early, without a failure"
CLOSE_WINDOW="$(cd "$(dirname "$0")/../tools" && pwd)/close_window.py"
python3 "$MAKE_RECORDING" "$WORK/endless.rec" 100000
drive "$WORK/none.rgb" "TOVIK_REPLAY=$WORK/endless.rec" "await '^5 ' && python3 '$CLOSE_WINDOW' \$W"
expect_exit 0
expect_log_end Tovik.log $'Game finished.\n'
frames=$(grep -c '^[0-9]' "$GAME/Logs/Script.log")
if [ "$frames" -ge 5 ] && [ "$frames" -lt 100000 ]; then pass "closed after $frames frames"
else fail "$frames frames replayed"; fi

echo "== the two settings at once"
drive "$WORK/none.rgb" "TOVIK_RECORD=$WORK/x.rec TOVIK_REPLAY=$RECORDING" ""
expect_exit 1
expect_log Tovik.log "TOVIK_RECORD and TOVIK_REPLAY are both set."

finish
