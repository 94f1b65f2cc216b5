#!/usr/bin/env bash
# The demo played under Wine with real keys gives the same run as on Linux: tovik.exe is played
# (the title screen, Enter, a walk east holding Right until three flowers are picked, pause, a
# screenshot of the window while paused, resume, Escape) while the engine records every frame's
# input and clock. The Linux engine then replays that recording: both runs must write the same
# Script.log lines and show the same window picture while paused. A key hold lasts however long
# the machine takes, so only a replay of the same frames can be compared pixel for pixel.
#   tests/windows/demo.sh LINUX_GAME_FOLDER WINDOWS_GAME_FOLDER
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=$(cd "$HERE/../../scripts/windows" && pwd)
source "$HERE/start.sh"
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
# Waits up to SECONDS for the fixed TEXT as a whole line of the game's Script.log.
wait_for_log() {
    local game=$1 text=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        tr -d '\r' 2>/dev/null < "$game/Logs/Script.log" | grep -qxF "$text" && return 0
        sleep 0.1
    done
    echo "never saw \"$text\" in $game/Logs/Script.log"
    return 1
}
# Saves the picture of the visible Tovik window as PNG FILE.
window_shot() {
    local file=$1 window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tovik$' | head -1)
    [ -n "$window" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "png:$file"
}
# Waits up to 60 s for PID to end and leaves its exit code in FILE; kills it otherwise.
wait_exit() {
    local pid=$1 file=$2
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid"
    echo $? > "$file"
}
# Holds KEY until the game's Script.log has the whole line TEXT (at most SECONDS).
hold_until() {
    local game=$1 key=$2 text=$3 seconds=$4 seen
    xdotool keydown "$key"
    wait_for_log "$game" "$text" "$seconds"
    seen=$?
    xdotool keyup "$key"
    return $seen
}
# Takes pictures of the window into PNG FILE until one shows the pause banner (at most 60 s).
paused_shot() {
    local file=$1
    for _ in $(seq 300); do
        window_shot "$file" &&
            [ "$(convert "$file" -format '%[pixel:p{222,412}]' info:)" = "srgb(160,0,0)" ] && return 0
        sleep 0.2
    done
    echo "no picture showed the pause banner"
    return 1
}

# Inside a display: plays tovik.exe with keys while it records.
play_windows() {
    local recording
    recording=$(winepath -w "$WORK/play.rec" 2>/dev/null)
    start_game "$WINDOWS" "$WORK/windows-stdout.txt" \
        env -C "$WINDOWS" TOVIK_RECORD="$recording" "$SCRIPTS/wine.sh" ./tovik.exe
    local pid=$GAME_PID
    wait_for_log "$WINDOWS" "Title screen up" 180 || { kill "$pid"; return; }
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tovik$' | head -1)
    xdotool mousemove --window "$window" 320 240
    xdotool windowfocus "$window" 2>/dev/null
    if hold_until "$WINDOWS" Return "Level 1: Front lawn, 10 flowers" 60; then
        # The gardener starts three steps west of a row of three flowers.
        xdotool keydown Right
        wait_for_log "$WINDOWS" "Flower picked: score 30, 7 left" 60
        xdotool keyup Right
        # While paused nothing moves: the picture is taken once it shows the banner, then the
        # pause is kept for 8 s more, the replay's time to take its own picture of it (the
        # replay plays the paused frames at the recorded pace); P is let go long before the
        # second press.
        hold_until "$WINDOWS" p "Paused" 30 && paused_shot "$WORK/windows.png"
        sleep 8
        hold_until "$WINDOWS" p "Resumed" 30
    fi
    xdotool keydown Escape
    wait_exit "$pid" "$WORK/windows-exit"
    xdotool keyup Escape
}

# Inside a display: the Linux engine replays the recording; the picture is taken while paused.
replay_linux() {
    (cd "$LINUX" && TOVIK_REPLAY="$WORK/play.rec" ./tovik > "$WORK/linux-stdout.txt" 2>&1) &
    local pid=$!
    if wait_for_log "$LINUX" "Paused" 180; then
        paused_shot "$WORK/linux.png"
        tr -d '\r' < "$LINUX/Logs/Script.log" | grep -qxF Resumed && echo "the replay had resumed before its picture"
    fi
    wait_exit "$pid" "$WORK/linux-exit"
}

case "${1:-}" in
--play-windows) play_windows; exit 0 ;;
--replay-linux) replay_linux; exit 0 ;;
esac

WORK=$(mktemp -d /tmp/tovik-demo.XXXXXX)
LINUX="$WORK/linux" WINDOWS="$WORK/windows"
export WINEPREFIX="$WORK/prefix" TOVIK_NO_MESSAGE_BOX=1
cleanup() {
    # -k does not wait for the server to go: a run started meanwhile would join it and be killed.
    timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILURES=0
cp -r "$(cd "${1:?usage: demo.sh LINUX_GAME WINDOWS_GAME}" && pwd)" "$LINUX"
cp -r "$(cd "${2:?usage: demo.sh LINUX_GAME WINDOWS_GAME}" && pwd)" "$WINDOWS"
rm -f "$LINUX"/Logs/*.log "$WINDOWS"/Logs/*.log
bash "$SCRIPTS/wine-prefix.sh" "$WINEPREFIX" || { echo "FAIL: the Wine prefix could not be made"; exit 1; }
export WORK LINUX WINDOWS SCRIPTS

echo "== the demo played under Wine, recorded"
timeout 400 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --play-windows
[ "$(cat "$WORK/windows-exit" 2>/dev/null)" = 0 ] && pass "tovik.exe exit code 0" ||
    { fail "tovik.exe exit code $(cat "$WORK/windows-exit" 2>/dev/null)"; cat "$WORK/windows-stdout.txt"; }
echo "== the recording replayed on Linux"
timeout 400 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --replay-linux
[ "$(cat "$WORK/linux-exit" 2>/dev/null)" = 0 ] && pass "tovik exit code 0" ||
    { fail "tovik exit code $(cat "$WORK/linux-exit" 2>/dev/null)"; cat "$WORK/linux-stdout.txt"; }

# Windows ends log lines with CR LF; the lines themselves must be the same, but for the date the
# first line gives and the game folder's name in messages, which each system writes its own way.
shown() { # LOG FOLDER_AS_WRITTEN
    tr -d '\r' < "$1" | tail -n +2 | FOLDER=$2 python3 -c '
import os, sys
sys.stdout.write(sys.stdin.read().replace(os.environ["FOLDER"], "GAME/"))'
}
shown "$WINDOWS/Logs/Script.log" "$(winepath -w "$WINDOWS" 2>/dev/null)\\" > "$WORK/windows.log"
shown "$LINUX/Logs/Script.log" "$LINUX/" > "$WORK/linux.log"
for log in "$WINDOWS" "$LINUX"; do
    head -1 "$log/Logs/Script.log" | grep -q '^Tovik, version ' || fail "$log/Logs/Script.log has no banner line"
done
for line in "Flower picked: score 30, 7 left" Paused Resumed; do
    grep -qxF "$line" "$WORK/windows.log" || fail "the Windows run never logged \"$line\""
done
if diff "$WORK/linux.log" "$WORK/windows.log"; then
    pass "Script.log: the same $(wc -l < "$WORK/linux.log") lines"
else
    fail "Script.log differs (above: < Linux, > Windows)"
fi
if [ -f "$WORK/windows.png" ] && [ -f "$WORK/linux.png" ]; then
    differ=$(compare -metric AE "$WORK/linux.png" "$WORK/windows.png" null: 2>&1)
    sizes=$(identify -format '%wx%h ' "$WORK/linux.png" "$WORK/windows.png")
    [ "$differ" = 0 ] && [ "$sizes" = "640x480 640x480 " ] && pass "the paused windows are the same 640x480 picture" ||
        { fail "window pictures: sizes $sizes, $differ pixels differ"; mkdir -p /tmp/tovik-demo-last
          cp "$WORK"/*.png "$WORK"/*.log /tmp/tovik-demo-last/; echo "kept in /tmp/tovik-demo-last"; }
else
    fail "a window picture is missing"
fi
[ "$FAILURES" = 0 ] && echo "all passed" || echo "$FAILURES failed"
[ "$FAILURES" = 0 ]
