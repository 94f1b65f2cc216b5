#!/usr/bin/env bash
# The demo played on Linux with real keys while the engine records it, for the page
# to replay: under Xvfb, the title, Enter, a walk east holding Right until a flower is picked, P,
# and Escape once the paused picture holds still.
# OUT/demo/ is then the demo's folder as it was before the run, with the recording as
# Tests/demo.rec; OUT/script.log the lines the run logged (its dated first line aside) and
# OUT/paused.rgb the picture while paused, which the run's last frame shows (640 x 480 raw RGB).
# Tests/dialog.rec is a recording made up for the demo's options dialog (F2 on the title, then a
# click on Cancel held over six steps, and more steps than the dialog reads), and OUT/dialog.log
# what the Linux build logs replaying it (the dialog closed by element 9), OUT/dialog-terminal.txt
# what it prints (the replay's error).
#   demo-recording.sh LINUX_GAME OUT
set -euo pipefail
game_source=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
work=$(mktemp -d /tmp/twd.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_source" "$work/game"
rm -f "$work/game/Logs/"*.log
cat > "$work/play.sh" <<EOS
set -e
log="$work/game/Logs/Script.log"
TOVIK_RECORD="$work/demo.rec" "$work/game/tovik" > "$work/stdout.txt" 2>&1 & pid=\$!
wait_log() {
  until grep -qE "\$1" "\$log" 2>/dev/null; do
    kill -0 \$pid 2>/dev/null || { echo "the demo ended before: \$1"; cat "$work/stdout.txt"; exit 1; }
    sleep 0.05
  done
}
shot() { xwd -root -display "\$DISPLAY" | convert xwd:- -crop 640x480+0+0 -depth 8 rgb:"\$1"; }
# Below the frame-rate line (the top 16 rows).
body() { tail -c +\$((640 * 3 * 16 + 1)) "\$1" | sha1sum; }
wait_log '^Title screen up\$'
window=\$(xdotool search --sync --name '^Tovik\$' | head -1)
xdotool windowfocus --sync "\$window"
xdotool key Return
wait_log '^Level 1: '
xdotool keydown Right
wait_log '^Flower picked: '
xdotool keyup Right
xdotool key p
wait_log '^Paused\$'
previous=
while :; do
  shot "$work/paused.rgb"
  now=\$(body "$work/paused.rgb")
  [ "\$now" = "\$previous" ] && break
  previous=\$now
  sleep 0.2
done
xdotool key Escape
wait \$pid
EOS
TOVIK_NO_MESSAGE_BOX=1 timeout 120 xvfb-run -a -s "-screen 0 640x480x24" bash "$work/play.sh" || { cat "$work/game/Logs/Script.log"; exit 1; }
rm -rf "$out/demo"
cp -r "$game_source" "$out/demo"
rm -f "$out/demo/Logs/"*.log
mkdir -p "$out/demo/Tests"
cp "$work/demo.rec" "$out/demo/Tests/demo.rec"
# The page calls the game folder /game.
tail -n +2 "$work/game/Logs/Script.log" | sed "s|$work/game/|/game/|g" > "$out/script.log"
cp "$work/paused.rgb" "$out/paused.rgb"
python3 "$(dirname "$0")/../tools/make_recording.py" "$out/demo/Tests/dialog.rec" 60 10:48 --dialog \
  "10:$(for i in $(seq 6); do printf '390,297,0/'; done; for i in $(seq 6); do printf '390,297,1/'; done; for i in $(seq 29); do printf '390,297,0/'; done)390,297,0"
rm -rf "$work/game"
cp -r "$out/demo" "$work/game"
TOVIK_NO_MESSAGE_BOX=1 TOVIK_REPLAY="$work/game/Tests/dialog.rec" timeout 120 \
  xvfb-run -a -s "-screen 0 640x480x24" "$work/game/tovik" 2>&1 | sed "s|$work/game/|/game/|g" > "$out/dialog-terminal.txt" || true
tail -n +2 "$work/game/Logs/Script.log" | sed "s|$work/game/|/game/|g" > "$out/dialog.log"
