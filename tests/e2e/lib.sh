# Helpers for end-to-end tests: run the real executable in a copy of the game folder under Xvfb.
# Usage in a test: source "$(dirname "$0")/lib.sh" "$1"
set -u
SOURCE_GAME_DIR=$(cd "$1" && pwd)
# The Windows build's game folder holds tovik.exe: the same tests then run it under Wine.
WINDOWS_GAME=
[ -f "$SOURCE_GAME_DIR/tovik.exe" ] && WINDOWS_GAME=1
# Lua shortens a script's file name in its messages to its last 52 characters or so, and under Wine
# the name gains a drive ("Z:"): a shorter work folder keeps the names whole there as here.
if [ -n "$WINDOWS_GAME" ]; then WORK=$(mktemp -d /tmp/tw.XXXXXX); else WORK=$(mktemp -d /tmp/tovik-e2e.XXXXXX); fi
GAME="$WORK/game"
FAILURES=0
trap 'rm -rf "$WORK"' EXIT

cp -r "$SOURCE_GAME_DIR" "$GAME"
rm -f "$GAME"/Logs/*.log

# allegro_message runs xmessage and waits for it; a stand-in records the text and returns at once.
mkdir -p "$WORK/bin"
cat > "$WORK/bin/xmessage" <<EOS
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/xmessage.txt"
exit 101
EOS
chmod +x "$WORK/bin/xmessage"

# xvfb-run -a takes the first display number without a lock file, and runs started at the same
# moment by sessions side by side can take the same one. This stand-in, first in the PATH the
# tests give, takes the same "-a -s ARGUMENTS COMMAND...", starts the server on a number drawn at
# random from thousands (another when the server cannot have it) and runs COMMAND once the server
# takes clients.
cat > "$WORK/bin/xvfb-run" <<'EOS'
#!/bin/bash
arguments=
while [ $# -gt 0 ]; do
    case $1 in
    -a) shift ;;
    -s) arguments=$2; shift 2 ;;
    *) break ;;
    esac
done
ready=$(mktemp)
server=
trap '[ -n "$server" ] && { kill $server 2>/dev/null; wait $server 2>/dev/null; }; rm -f "$ready" "$ready.log"' EXIT
trap 'exit 143' TERM INT
number=
for _ in $(seq 20); do
    candidate=$((1000 + RANDOM))
    [ -e "/tmp/.X$candidate-lock" ] || [ -e "/tmp/.X11-unix/X$candidate" ] && continue
    : > "$ready"
    Xvfb ":$candidate" -displayfd 3 -nolisten tcp $arguments 3> "$ready" 2> "$ready.log" &
    server=$!
    # The server writes its number once it takes clients, or ends when it cannot have it.
    while kill -0 $server 2>/dev/null && [ -z "$(tr -dc 0-9 < "$ready")" ]; do sleep 0.05; done
    number=$(tr -dc 0-9 < "$ready")
    [ -n "$number" ] && break
    wait $server 2>/dev/null
    server=
done
[ -n "$number" ] || { echo "xvfb-run: Xvfb did not start:" >&2; cat "$ready.log" >&2; exit 1; }
DISPLAY=":$number" "$@"
EOS
chmod +x "$WORK/bin/xvfb-run"

# The folder of the engine's tools (tovik-test, tovik-data): the build's.
TOOLS=$(cd "$SOURCE_GAME_DIR/.." && pwd)

if [ -n "$WINDOWS_GAME" ]; then
    source "$(dirname "${BASH_SOURCE[0]}")/../windows/e2e-wine.sh"
fi

# Replaces the game script with the text on standard input.
game_script() { cat > "$GAME/Content/Lua/Game/Game.lua"; }

# The contract every game script needs, for tests to prepend.
GAME_PRELUDE='Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
'

# key_watch_lua NAME...: Lua to put before a game script. Whenever one of the script's KeyState
# calls, or a State call of a keyboard control, finds Key.NAME changed since the call before, it
# writes "NAME seen down" or "NAME seen up" to Debug.log, so a driver can wait until the game saw
# a key let go before pressing it again (a release and a press between two frames read as the
# key held all along).
key_watch_lua() {
    local names="" name
    for name in "$@"; do names="$names[Key.$name] = \"$name\", "; done
    cat <<EOL
do
    local names, down = { $names}, {}
    local function Watch(code, state)
        local name = names[code]
        if name then
            local nowDown = state == ButtonState.JustPressed or state == ButtonState.Pressed
            if nowDown ~= (down[code] or false) then
                down[code] = nowDown
                Game.Loggy:Write(1, name .. (nowDown and " seen down\n" or " seen up\n"))
            end
        end
        return state
    end
    local registry = debug.getregistry()
    local keyState, controlState = registry.Input.KeyState, registry.Control.State
    registry.Input.KeyState = function(input, code, ...) return Watch(code, keyState(input, code, ...)) end
    registry.Control.State = function(control, ...)
        local state = controlState(control, ...)
        if control.Type == ControlType.Keyboard then Watch(control.Button, state) end
        return state
    end
end
EOL
}

# Runs the game (extra arguments are passed on) under Xvfb; sets EXIT. XVFB_DEPTH picks the depth,
# XVFB_SIZE the screen's size (1024x768), RUN_TIMEOUT the seconds after which the run is stopped (60).
# The game's own exit code is recorded inside the display: xvfb-run replaces it with its own when
# its clean-up fails after the game has ended (seen when several displays come and go at once).
run_game() {
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout "${RUN_TIMEOUT:-60}" xvfb-run -a -s "-screen 0 ${XVFB_SIZE:-1024x768}x${XVFB_DEPTH:-24}" \
        sh -c '"$@"; echo $? > "$0"' "$WORK/exit-code" "${RUN_FROM:-$GAME}/tovik" "$@" > "$WORK/stdout.txt" 2>&1 ||
        EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
    [ -n "${RUN_FROM:-}" ] && true
}

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
# skipped_under_wine REASON: when the tests run the Windows build under Wine, says that the case
# is skipped and why, and is true.
skipped_under_wine() { [ -n "${WINE_MODE:-}" ] && echo "skipped under Wine: $1"; }
pass() { echo "ok: $*"; }

# expect_exit CODE: the run ended with CODE; otherwise what it printed and its message box are shown.
expect_exit() {
    if [ "$EXIT" -eq "$1" ]; then pass "exit code $1"; else
        fail "exit code $EXIT, expected $1"
        echo "--- its output:"; tail -20 "$WORK/stdout.txt" 2>/dev/null
        [ -s "$WORK/xmessage.txt" ] && { echo "--- its message box:"; cat "$WORK/xmessage.txt"; }
    fi
}

# expect_log FILE TEXT: the log contains TEXT (fixed string, may span lines).
expect_log() {
    if python3 - "$GAME/Logs/$1" "$2" <<'EOP'
import sys
sys.exit(0 if sys.argv[2] in open(sys.argv[1], encoding='latin-1').read() else 1)
EOP
    then pass "$1 has: $2"; else fail "$1 lacks: $2"; echo "--- $1:"; cat "$GAME/Logs/$1" 2>/dev/null; fi
}

# expect_log_end FILE TEXT: the log ends with TEXT.
expect_log_end() {
    if python3 - "$GAME/Logs/$1" "$2" <<'EOP'
import sys
sys.exit(0 if open(sys.argv[1], encoding='latin-1').read().endswith(sys.argv[2]) else 1)
EOP
    then pass "$1 ends with: $2"; else fail "$1 does not end with: $2"; echo "--- $1:"; cat "$GAME/Logs/$1" 2>/dev/null; fi
}

finish() {
    if [ "$FAILURES" -ne 0 ]; then echo "$FAILURES failure(s)"; exit 1; fi
    echo "all passed"
}

# expect_lines_in_order FILE LINE...: each line appears as a whole line, in this order.
expect_lines_in_order() {
    local file=$1
    shift
    if python3 - "$GAME/Logs/$file" "$@" <<'EOP'
import sys
lines = open(sys.argv[1], encoding='latin-1').read().split('\n')
position = 0
for wanted in sys.argv[2:]:
    while position < len(lines) and not (lines[position] == wanted or (wanted.endswith('*') and lines[position].startswith(wanted[:-1]))):
        position += 1
    if position == len(lines):
        print('missing or out of order: ' + wanted)
        sys.exit(1)
    position += 1
EOP
    then pass "$file has the lines in order"; else fail "$file lines out of order"; cat "$GAME/Logs/$file"; fi
}

# expect_exact_lines FILE LINE...: the log is exactly these lines, in this order (a LINE ending
# in * matches any line that starts with the rest).
expect_exact_lines() {
    local file=$1
    shift
    if python3 - "$GAME/Logs/$file" "$@" <<'EOP'
import sys
lines = open(sys.argv[1], encoding='latin-1').read().split('\n')
if lines and lines[-1] == '':
    lines.pop()
wanted = sys.argv[2:]
def matches(line, want):
    return line == want or (want.endswith('*') and line.startswith(want[:-1]))
for i in range(max(len(lines), len(wanted))):
    if i >= len(lines) or i >= len(wanted) or not matches(lines[i], wanted[i]):
        print('line %d: %r, expected %r' % (i + 1, lines[i] if i < len(lines) else None,
                                            wanted[i] if i < len(wanted) else None))
        sys.exit(1)
EOP
    then pass "$file is exactly the expected lines"; else fail "$file is not exactly the expected lines"; cat "$GAME/Logs/$file"; fi
}

# run_game_with_shot TEXT CHECK [ARGUMENT...]: runs the game under Xvfb; once Script.log has a
# line with TEXT, takes screenshots until one passes CHECK (Python, see shot.py below), keeps it in
# $WORK/shot.rgb (raw RGB, 1024 x 768) for check_shot, and ends the game by holding Escape. Sets
# EXIT.
run_game_with_shot() {
    EXIT=0
    local text=$1
    export SHOT_CHECK=$2
    shift 2
    cat > "$WORK/shoot.sh" <<EOF2
"$GAME/tovik" $* & pid=\$!
source "$WORK/waits.sh"
if focus_game; then
    await "$text" && shoot_until shot "\$SHOT_CHECK"
    hold_until_exit Escape
fi
wait \$pid
echo \$? > "$WORK/exit-code"
EOF2
    rm -f "$WORK/shot.rgb"
    PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/shoot.sh" \
        > "$WORK/stdout.txt" 2>&1 || EXIT=$?
    # The game's own exit code, whatever xvfb-run's clean-up does (see run_game).
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
    rm -f "$WORK/exit-code"
}

# The picture check shared by check_shot and the drivers' shoot_until: python3 shot.py FILE CODE
# runs CODE with `pixel(x, y)` giving (r, g, b) of the raw RGB 1024 x 768 screenshot FILE,
# `box(colour, x0, y0, x1, y1)` giving the bounding box (left, top, right, bottom) and count of the
# pixels of that colour inside the inclusive area, and `count(colour, x0, y0, x1, y1)` giving the
# count alone; the code sets `ok`.
cat > "$WORK/shot.py" <<'EOP'
import sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 1024 * 768 * 3, len(data)
def pixel(x, y):
    i = (y * 1024 + x) * 3
    return tuple(data[i:i + 3])
def box(colour, x0, y0, x1, y1):
    found = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if pixel(x, y) == colour]
    if not found:
        return None
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs), min(ys), max(xs), max(ys), len(found))
def count(colour, x0, y0, x1, y1):
    found = box(colour, x0, y0, x1, y1)
    return found[4] if found else 0
ok = False
exec(sys.argv[2])
if not ok:
    print("  check failed: " + sys.argv[2].strip().splitlines()[-1])
sys.exit(0 if ok else 1)
EOP

# check_shot NAME PYTHON: checks $WORK/shot.rgb with PYTHON (see shot.py above).
check_shot() {
    if python3 "$WORK/shot.py" "$WORK/shot.rgb" "$2"; then pass "$1"; else fail "$1"; fi
}

# Helpers for the scripts that drive a running game inside the display: `source "$WORK/waits.sh"`
# after starting the game in the background with its process id in `pid`. Every wait ends as soon
# as its condition holds; its bound (WAIT_SECONDS, 60) only stops a broken run, and a wait also
# ends when the game has ended. A wait that gives up says so on standard error and is false.
{
    echo "LOGS='$GAME/Logs'"
    echo "WORK='$WORK'"
    cat <<'EOS'
game_alive() { [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null; }
# until_true WHAT COMMAND...: runs COMMAND every tenth of a second until it succeeds.
until_true() {
    local what=$1 i
    shift
    for i in $(seq $((${WAIT_SECONDS:-60} * 10))); do
        "$@" && return 0
        game_alive || { echo "the game ended before: $what" >&2; return 1; }
        sleep 0.1
    done
    echo "gave up waiting for: $what" >&2
    return 1
}
# Logs are read without the CR that Windows lines end with.
log_has() { tr -d '\r' 2>/dev/null < "$LOGS/${2:-Script.log}" | grep -q -- "$1"; }
log_count_reaches() { [ "$(tr -d '\r' 2>/dev/null < "$LOGS/${3:-Script.log}" | grep -c -- "$2")" -ge "$1" ]; }
# await PATTERN [LOG]: until LOG (Script.log) has a line matching PATTERN (grep's basic regex).
await() { until_true "$1 in ${2:-Script.log}" log_has "$1" "${2:-Script.log}"; }
# await_count N PATTERN [LOG]: until N lines of LOG match PATTERN.
await_count() { until_true "$1 lines of $2 in ${3:-Script.log}" log_count_reaches "$1" "$2" "${3:-Script.log}"; }
# hold_until KEY PATTERN [LOG]: holds KEY down until the game logs what it did with it.
hold_until() {
    xdotool keydown "$1"
    await "$2" "${3:-Script.log}"
    local seen=$?
    xdotool keyup "$1"
    return $seen
}
# hold_until_count KEY N PATTERN [LOG]: holds KEY down until N lines of LOG match PATTERN.
hold_until_count() {
    xdotool keydown "$1"
    await_count "$2" "$3" "${4:-Script.log}"
    local seen=$?
    xdotool keyup "$1"
    return $seen
}
# await_exit: until the game has ended.
await_exit() {
    local i
    for i in $(seq $((${WAIT_SECONDS:-60} * 10))); do game_alive || return 0; sleep 0.1; done
    echo "gave up waiting for the end of the game" >&2
    return 1
}
# hold_until_exit KEY: holds KEY (Escape, say) until the game has ended.
hold_until_exit() {
    xdotool keydown "$1"
    await_exit
    local ended=$?
    xdotool keyup "$1"
    return $ended
}
game_window_shown() { W=$(xdotool search --onlyvisible --name '^Tovik$' 2>/dev/null | head -1); [ -n "$W" ]; }
# focus_game: waits until the game runs its frames, then until its window is shown, puts the
# pointer over it (at POINTER, "320 240" unless set) and the keyboard's focus on it, so that the
# first key is seen. Sets W. The window is looked for only once the game has started: while a
# client listed the windows during the library's set-up, that set-up failed now and then
# ("Allegro couldn't be initialized"; cause inside the library not found).
focus_game() {
    await "^Running game\.\.\.$" Tovik.log || return 1
    until_true "the game's window" game_window_shown || return 1
    xdotool mousemove ${POINTER:-320 240}
    # Focusing a window the server has not mapped yet fails (BadMatch): try again until it holds.
    until_true "the keyboard focus on the window" xdotool windowfocus --sync "$W" 2>/dev/null
}
# shoot_until NAME PYTHON: takes screenshots until one passes the check PYTHON (see shot.py) and
# keeps it as $WORK/NAME.rgb; false, with the last picture kept, when none did.
shot_passes() {
    xwd -root -display "$DISPLAY" 2>/dev/null | convert xwd:- -depth 8 rgb:"$WORK/$1.rgb" 2>/dev/null &&
        python3 "$WORK/shot.py" "$WORK/$1.rgb" "$2" > /dev/null
}
shoot_until() { until_true "a picture for $1" shot_passes "$1" "$2"; }
EOS
} > "$WORK/waits.sh"
