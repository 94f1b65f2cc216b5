#!/usr/bin/env bash
# The pacing of an empty game: passes per second over 10 s of wall-clock time, counted by the
# script between two changes of os.time(), and the CPU time the engine's process (and, under
# Wine, the wineserver) used meanwhile.
#   scripts/windows/pacing.sh GAME_FOLDER [linux|windows]
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$1" && pwd) KIND=${2:-windows}
WORK=$(mktemp -d /tmp/tovik-pacing.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp -r "$SOURCE" "$WORK/game" && rm -f "$WORK"/game/Logs/*.log
cat > "$WORK/game/Content/Lua/Game/Game.lua" <<'LUA'
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
Core = {}
local passes, second, first, seconds = 0, nil, nil, 0
function Core.Initialize(core) end
function Core.Update(core)
    passes = passes + 1
    local now = os.time()
    if second and now ~= second then
        if not first then
            first = passes
            Game.Loggy:Write("window opens\n")
        else
            seconds = seconds + 1
            if seconds == 10 then
                Game.Loggy:Write(string.format("%d passes in 10 s: %.1f per second\n", passes - first, (passes - first) / 10))
            elseif seconds == 12 then
                -- Two seconds later, so that the process is still there when its CPU time is read.
                Game:Quit()
            end
        end
    end
    second = now
end
LUA
if [ "$KIND" = windows ]; then
    export WINEPREFIX="$WORK/prefix"
    bash "$HERE/wine-prefix.sh" "$WINEPREFIX" || exit 1
    command=("$HERE/wine.sh" "$WORK/game/tovik.exe")
else
    command=("$WORK/game/tovik")
fi
cat > "$WORK/run.sh" <<'EOS'
log=$WORK/game/Logs/Script.log
"$@" > "$WORK/stdout.txt" 2>&1 &
game=$!
wait_for() { for i in $(seq 900); do grep -qF "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# CPU ticks (user and system, all threads) of the process PID, or 0 when there is none.
ticks() {
    local f
    if [ -n "$1" ] && read -r -a f < "/proc/$1/stat" 2>/dev/null; then echo $((f[13] + f[14])); else echo 0; fi
}
# The wineserver of this run's prefix: Wine runs it in a folder named after the prefix's device
# and inode, so a server of another prefix on the same machine is not counted.
server() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    local folder pid
    folder=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    for pid in $(pgrep -x 'wineserver(64)?'); do
        [ "$(basename "$(readlink "/proc/$pid/cwd")")" = "$folder" ] && echo "$pid" && return 0
    done
}
wait_for "window opens" || { echo "no start"; exit 1; }
# wine.sh ends in exec, so under Wine the game's process keeps the pid it was started with.
wineserver=$(server)
e0=$(ticks $game); s0=$(ticks "$wineserver"); t0=$(date +%s.%N)
wait_for "passes in 10 s" || { echo "no count"; exit 1; }
e1=$(ticks $game); s1=$(ticks "$wineserver"); t1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
grep "passes in 10 s" "$log"
python3 -c "import sys; e,s,w,hz=float(sys.argv[1]),float(sys.argv[2]),float(sys.argv[3]),float(sys.argv[4]); print('CPU over %.1f s: engine %.1f%%, wineserver %.1f%% of one core' % (w, 100*e/hz/w, 100*s/hz/w))" \
    $((e1 - e0)) $((s1 - s0)) "$(echo "$t1 - $t0" | bc)" "$hz"
[ "$KIND" = windows ] && [ -z "$wineserver" ] && echo "(the prefix's wineserver was not found)"
wait
EOS
export WORK KIND
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/run.sh" "${command[@]}"
[ "$KIND" = windows ] && timeout 20 wineserver -k 2>/dev/null
true
