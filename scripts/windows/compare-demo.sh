#!/usr/bin/env bash
# Plays the demo the same way on Linux and under Wine (the title screen, Enter, a walk east that
# picks flowers, pause and resume, Escape) and compares what each run wrote to Script.log and a
# screenshot of the window taken after the walk.
#   scripts/windows/compare-demo.sh LINUX_GAME_FOLDER WINDOWS_GAME_FOLDER [OUTPUT_FOLDER]
# Prints both Script.logs' difference and how many window pixels differ; keeps the screenshots.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
LINUX_GAME=$(cd "$1" && pwd) WINDOWS_GAME=$(cd "$2" && pwd)
OUT=${3:-$(mktemp -d /tmp/tovik-compare.XXXXXX)}
mkdir -p "$OUT"
export TOVIK_NO_MESSAGE_BOX=1

play() { # NAME GAME_FOLDER COMMAND...
    local name=$1 game=$2
    shift 2
    rm -rf "$OUT/$name" && cp -r "$game" "$OUT/$name" && rm -f "$OUT/$name"/Logs/*.log
    cat > "$OUT/drive-$name.sh" <<EOS
cd "$OUT/$name"
$* > "$OUT/$name-stdout.txt" 2>&1 & pid=\$!
log="$OUT/$name/Logs/Script.log"
wait_for() { for i in \$(seq 600); do grep -qF "\$1" "\$log" 2>/dev/null && return; sleep 0.1; done; echo "never saw: \$1"; }
press() { xdotool keydown "\$1"; sleep \${2:-0.2}; xdotool keyup "\$1"; sleep 0.3; }
wait_for "Title screen up"
W=\$(timeout 60 xdotool search --sync --onlyvisible --name '^Tovik\$' | head -1)
xdotool mousemove --window "\$W" 320 240; xdotool windowfocus "\$W" 2>/dev/null
sleep 1
press Return; wait_for "Level 1"; sleep 0.5
press Right 1.3; sleep 1
eval "\$(xdotool getwindowgeometry --shell "\$W")"
xwd -root -silent | convert xwd:- -crop "\${WIDTH}x\${HEIGHT}+\$X+\$Y" +repage "png:$OUT/$name-walk.png"
press p; wait_for "Paused"; press p; wait_for "Resumed"
xdotool keydown Escape
for i in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
wait \$pid; echo "\$?" > "$OUT/$name-exit"
EOS
    timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" bash "$OUT/drive-$name.sh"
}
play linux "$LINUX_GAME" ./tovik
WINEPREFIX="$OUT/prefix" play windows "$WINDOWS_GAME" "$HERE/wine.sh" ./tovik.exe
WINEPREFIX="$OUT/prefix" timeout 20 wineserver -k 2>/dev/null
echo "exit codes: linux $(cat "$OUT/linux-exit" 2>/dev/null), windows $(cat "$OUT/windows-exit" 2>/dev/null)"
if diff "$OUT/linux/Logs/Script.log" "$OUT/windows/Logs/Script.log"; then
    echo "Script.log: the same $(wc -l < "$OUT/linux/Logs/Script.log") lines"
fi
echo "window screenshots: $(identify -format '%wx%h ' "$OUT/linux-walk.png" "$OUT/windows-walk.png")"
echo "pixels that differ: $(compare -metric AE "$OUT/linux-walk.png" "$OUT/windows-walk.png" "$OUT/difference.png" 2>&1)"
echo "kept in $OUT"
