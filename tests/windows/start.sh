# Sourced by the Windows tests. start_game GAME_FOLDER OUTPUT COMMAND...: runs COMMAND (tovik.exe
# through scripts/windows/wine.sh) in the background, its process in GAME_PID, and returns once the
# library's mouse set-up is done, or the program has ended, or 300 s have passed.
# Under Wine that set-up could hang: the library waits without a time limit for its window
# thread, which the engine now wakes (src/engine/WindowWaker.h). Should it still happen, a start
# that stays 60 s on "Timers initialized.", the line before it, is ended with its Wine processes
# and made once more, and says so; every check after the start is still decided once.
start_game() {
    local game=$1 output=$2
    shift 2
    local attempt stuckSince log now deadline
    for attempt in 1 2; do
        # A retry starts from fresh logs; the first start leaves them to the engine, which a test
        # may have prepared them for.
        [ "$attempt" = 2 ] && rm -f "$game"/Logs/*.log
        "$@" > "$output" 2>&1 &
        GAME_PID=$!
        stuckSince=
        deadline=$(($(date +%s) + 300))
        while kill -0 "$GAME_PID" 2>/dev/null; do
            now=$(date +%s)
            [ "$now" -ge "$deadline" ] && return 0
            log=$(tr -d '\r' 2>/dev/null < "$game/Logs/Tovik.log")
            grep -qxF "Mouse initialized." <<<"$log" && return 0
            if [ "$(tail -1 <<<"$log")" = "Timers initialized." ]; then
                stuckSince=${stuckSince:-$now}
                [ $((now - stuckSince)) -ge 60 ] && break
            fi
            sleep 0.1
        done
        [ -n "$stuckSince" ] && kill -0 "$GAME_PID" 2>/dev/null || return 0
        echo "start-up stayed 60 s in the library's mouse set-up (attempt $attempt): ending it"
        kill "$GAME_PID" 2>/dev/null
        # -k does not wait for the server to go: a run started meanwhile would join it and be killed.
        timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    done
    return 0
}
