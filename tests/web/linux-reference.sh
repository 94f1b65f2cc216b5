#!/usr/bin/env bash
# The Linux build's side of the browser tests: runs the game in a copy of LINUX_GAME under Xvfb
# until Script.log has TEXT and the picture holds still, and writes into OUT the picture
# (title.rgb, 640 x 480 raw RGB), the engine's log (Tovik.log), the game's Data/Decoded/ if any
# (decoded/) and what a script error prints
# (error.txt: the standard output of the same copy running ERROR_SCRIPT with --fail) and
# the game folder's name there (folder.txt), which the page calls /game.
# With REPLAY_FIXTURE (a game folder), OUT/replay/ becomes that game beside LINUX_GAME's engine with
# a recording made for it (Tests/run.rec: arrows held, then S), and replay.log what the Linux build
# logs replaying it.
#   linux-reference.sh LINUX_GAME OUT TEXT [ERROR_SCRIPT [REPLAY_FIXTURE]]
set -euo pipefail
game_source=$(cd "$1" && pwd)
out=$2 text=$3 error_script=${4:-} replay_fixture=${5:-}
mkdir -p "$out"
# A short folder: Lua shortens long script names in its messages.
work=$(mktemp -d /tmp/twr.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_source" "$work/game"
rm -f "$work/game/Logs/"*.log
cat > "$work/shoot.sh" <<EOS
"$work/game/tovik" > "$work/stdout.txt" 2>&1 & pid=\$!
until grep -qF "$text" "$work/game/Logs/Script.log" 2>/dev/null; do
  kill -0 \$pid 2>/dev/null || { echo "the engine ended before: $text"; exit 1; }
  sleep 0.1
done
# The picture holds still: two shots in a row alike outside the frame-rate line (the top 16 rows).
previous=
while :; do
  xwd -root -display "\$DISPLAY" | convert xwd:- -crop 640x480+0+0 -depth 8 rgb:"$work/shot.rgb"
  now=\$(tail -c +\$((640 * 3 * 16 + 1)) "$work/shot.rgb" | sha1sum)
  [ "\$now" = "\$previous" ] && break
  previous=\$now
  sleep 0.2
done
kill \$pid
wait \$pid || true
EOS
TOVIK_NO_MESSAGE_BOX=1 timeout 120 xvfb-run -a -s "-screen 0 640x480x24" bash "$work/shoot.sh"
cp "$work/shot.rgb" "$out/title.rgb"
cp "$work/game/Logs/Tovik.log" "$out/Tovik.log"
# What the game decoded and wrote back, if it does (the media gallery).
if [ -d "$work/game/Data/Decoded" ]; then rm -rf "$out/decoded"; cp -r "$work/game/Data/Decoded" "$out/decoded"; fi
if [ -n "$error_script" ]; then
  rm -f "$work/game/Logs/"*.log
  cp "$error_script" "$work/game/Content/Lua/Game/Game.lua"
  TOVIK_NO_MESSAGE_BOX=1 timeout 120 xvfb-run -a -s "-screen 0 640x480x24" "$work/game/tovik" --fail > "$out/error.txt" 2>&1 || true
  echo "$work/game" > "$out/folder.txt"
fi
if [ -n "$replay_fixture" ]; then
  rm -rf "$out/replay"
  cp -r "$game_source" "$out/replay"
  rm -f "$out/replay/Logs/"*.log
  cp -r "$replay_fixture/." "$out/replay/"
  mkdir -p "$out/replay/Tests"
  # Right held in frames 5-30, right and down in 31-38, S in 40: the game ends 100 frames later.
  keys=$(for f in $(seq 5 30); do printf '%d:83 ' "$f"; done; for f in $(seq 31 38); do printf '%d:83,85 ' "$f"; done)
  python3 "$(dirname "$0")/../tools/make_recording.py" "$out/replay/Tests/run.rec" 141 $keys 40:19
  TOVIK_NO_MESSAGE_BOX=1 TOVIK_REPLAY="$out/replay/Tests/run.rec" timeout 120 \
    xvfb-run -a -s "-screen 0 640x480x24" "$out/replay/tovik" > /dev/null 2>&1
  tail -n +2 "$out/replay/Logs/Script.log" > "$out/replay.log"
  rm -f "$out/replay/Logs/"*.log
fi
