#!/usr/bin/env bash
# Runs the script API fuzzer game in the real engine under Xvfb and fails when the run does not
# end normally with its summary (a crash, an abort, a hang or a game-level error), or, in the
# sanitizer build, on any sanitizer report (run it through tests/tools/sanitized.sh).
#   tests/fuzz-api/run.sh GAME_DIR [SECONDS [SEED]]    (FUZZ_SECONDS, FUZZ_SEED, FUZZ_TRACE also work)
# GAME_DIR is a build's game folder (the executable and the default font come from there).
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$root/tests/e2e/lib.sh" "$1"
seconds=${2:-${FUZZ_SECONDS:-20}}
seed=${3:-${FUZZ_SEED:-1}}

rm -rf "$GAME/Content/Lua" "$GAME/Data"
cp -r "$here/game/Content/Lua" "$GAME/Content/Lua"
cp -r "$here/game/Data" "$GAME/Data"
mkdir -p "$GAME/Scratch" "$GAME/Logs"
# A TrueType face, whole and cut short.
face=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
cp "$face" "$GAME/Content/Fonts/Face.ttf"
head -c 20000 "$face" > "$GAME/Content/Fonts/Cut.ttf"
# The classes and members come from the API description, so new classes are fuzzed without edits.
lua5.1 "$here/apilist.lua" "$GAME/Content/Lua/Game/Api.lua" "$root"/docs/api/*.lua || exit 1

# The fuzzer saves files under random names with random contents: a file that would pass 64 MB
# fails to be written (the signal that would end the process is ignored, so the save reports
# the failure), and an allocation over 512 MB fails as on a machine with less memory, so that
# valid but huge objects cost no more than a moment.
ulimit -f 65536
trap '' XFSZ
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:allocator_may_return_null=1:max_allocation_size_mb=512"

trace=()
[ -n "${FUZZ_TRACE:-}" ] && trace=(--trace)
echo "== fuzzing the script API: seed $seed, $seconds seconds"
cd "$GAME"
# A run that has not ended a minute after its time is hung: its stacks are kept before it is stopped.
(
    sleep $((seconds + 60))
    pid=$(pgrep -f "^$GAME/tovik" | head -1)
    if [ -n "$pid" ] && command -v gdb > /dev/null; then
        gdb -p "$pid" -batch -ex "thread apply all bt 40" > "$WORK/hang.txt" 2>&1
    fi
) &
watcher=$!
RUN_TIMEOUT=$((seconds + 120)) run_game --seed "$seed" --seconds "$seconds" "${trace[@]}"
kill "$watcher" 2> /dev/null
if [ -s "$WORK/hang.txt" ]; then
    echo "--- the engine had not finished a minute after its time; its stacks then:"
    grep "^#" "$WORK/hang.txt" | head -80
fi
expect_exit 0
expect_log Script.log "Fuzz finished"
sed -n '/Fuzz summary/,/Fuzz finished/p' "$GAME/Logs/Script.log"
# Every described class was reached, and some calls of each went through.
if python3 - "$GAME/Logs/Script.log" <<'EOP'
import re, sys
rows = re.findall(r'^  (\w+) +(\d+) calls +(\d+) ok +(\d+) errors$', open(sys.argv[1], encoding='latin-1').read(), re.M)
idle = [name for name, calls, ok, errors in rows if int(calls) == 0]
if not rows or idle:
    print('classes never called: %s' % (idle or 'all'))
    sys.exit(1)
EOP
then pass "every class was called"; else fail "some class was never called"; fi
if [ "$FAILURES" -ne 0 ]; then
    echo "--- last lines of the logs:"
    tail -n 20 "$GAME"/Logs/*.log
fi
# FUZZ_KEEP=FOLDER keeps the logs of the run.
if [ -n "${FUZZ_KEEP:-}" ]; then mkdir -p "$FUZZ_KEEP" && cp "$GAME"/Logs/*.log "$FUZZ_KEEP"/; fi
finish
