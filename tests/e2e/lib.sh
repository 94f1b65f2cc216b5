# Helpers for end-to-end tests: run the real executable in a copy of the game folder under Xvfb.
# Usage in a test: source "$(dirname "$0")/lib.sh" "$1"
set -u
SOURCE_GAME_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d /tmp/tovik-e2e.XXXXXX)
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

# Replaces the game script with the text on standard input.
game_script() { cat > "$GAME/Content/Lua/Game/Game.lua"; }

# The contract every game script needs, for tests to prepend.
GAME_PRELUDE='Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
'

# Runs the game (extra arguments are passed on) under Xvfb; sets EXIT. XVFB_DEPTH picks the depth.
# The game's own exit code is recorded inside the display: xvfb-run replaces it with its own when
# its clean-up fails after the game has ended (seen when several displays come and go at once).
run_game() {
    EXIT=0
    rm -f "$WORK/exit-code"
    PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x${XVFB_DEPTH:-24}" \
        sh -c '"$@"; echo $? > "$0"' "$WORK/exit-code" "${RUN_FROM:-$GAME}/tovik" "$@" > "$WORK/stdout.txt" 2>&1 ||
        EXIT=$?
    if [ -s "$WORK/exit-code" ]; then EXIT=$(cat "$WORK/exit-code"); fi
    [ -n "${RUN_FROM:-}" ] && true
}

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

expect_exit() {
    if [ "$EXIT" -eq "$1" ]; then pass "exit code $1"; else fail "exit code $EXIT, expected $1"; fi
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
