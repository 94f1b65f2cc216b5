#!/usr/bin/env bash
# Runs the demo game from the assembled game folder. With a display it opens the window; without
# one it runs the demo under Xvfb for a few seconds, starts a game and saves a screenshot of the
# window.
set -euo pipefail
BUILD=${1:-build}
GAME_DIR="$BUILD/game"

if [ -n "${DISPLAY:-}" ]; then
    exec "$GAME_DIR/tovik"
fi

SECONDS_TO_RUN=${DEMO_SECONDS:-8}
SHOT="$BUILD/demo.png"
export SHOT GAME_DIR SECONDS_TO_RUN
# A stand-in for the library's message box, which would otherwise wait for a click.
STUBS=$(mktemp -d)
trap 'rm -rf "$STUBS"' EXIT
printf '#!/bin/sh\nprintf "%%s\\n" "$@"\nexit 101\n' > "$STUBS/xmessage"
chmod +x "$STUBS/xmessage"
export PATH="$STUBS:$PATH"

echo "No display: running the demo under Xvfb for $SECONDS_TO_RUN seconds."
status=0
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    log="$GAME_DIR/Logs/Script.log"
    rm -f "$log"
    "$GAME_DIR/tovik" --quit-after "$SECONDS_TO_RUN" &
    pid=$!
    # Enter on the title screen starts a game (keys go to the window under the pointer): press it
    # once the title screen is up, again until the script log says a game began.
    W=$(timeout 10 xdotool search --sync --name "^Tovik\$" | head -1)
    if [ -n "$W" ]; then
        xdotool mousemove 320 240 windowfocus --sync "$W"
        for i in $(seq 50); do grep -q "Title screen up" "$log" 2>/dev/null && break; sleep 0.1; done
        for i in $(seq 5); do
            xdotool keydown Return sleep 0.2 keyup Return
            for j in $(seq 10); do grep -q "New game" "$log" 2>/dev/null && break 2; sleep 0.1; done
        done
    fi
    sleep 1
    xwd -root -display "$DISPLAY" | convert xwd:- "png:$SHOT"
    wait $pid
' || status=$?
echo "The demo ended with exit code $status. Logs: $GAME_DIR/Logs/"
if grep -q "New game" "$GAME_DIR/Logs/Script.log" 2>/dev/null; then
    echo "Screenshot of the window, a game under way: $SHOT"
else
    echo "Screenshot of the window (no game had started; see the logs): $SHOT"
fi
exit $status
