#!/usr/bin/env bash
# The Linux build's sound for the browser tests: the tests' own game beside LINUX_GAME's engine,
# started with --tone under Xvfb with ALSA pointed at a file, until the file holds SECONDS of
# sound; OUT/tone.raw is what the library's mixer gave ALSA (16-bit unsigned stereo, 44100 Hz).
#   sound-reference.sh LINUX_GAME FIXTURE OUT [SECONDS]
set -euo pipefail
game_source=$(cd "$1" && pwd)
fixture=$(cd "$2" && pwd)
out=$3 seconds=${4:-1}
mkdir -p "$out"
work=$(mktemp -d /tmp/tws.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_source" "$work/game"
cp -r "$fixture/." "$work/game/"
rm -f "$work/game/Logs/"*.log
cat > "$work/asound.conf" <<EOC
pcm.null { type null }
pcm.!default { type file slave.pcm "null" file "$work/tone.raw" format "raw" }
EOC
bytes=$((44100 * 4 * seconds))
cat > "$work/capture.sh" <<EOS
"$work/game/tovik" --tone > "$work/stdout.txt" 2>&1 & pid=\$!
until [ -f "$work/tone.raw" ] && [ \$(stat -c %s "$work/tone.raw") -ge $bytes ]; do
  kill -0 \$pid 2>/dev/null || { echo "the engine ended before $seconds s of sound"; cat "$work/stdout.txt"; exit 1; }
  sleep 0.1
done
kill \$pid
wait \$pid || true
grep -q '^tone voice 0' "$work/game/Logs/Script.log" || { echo "the tone did not play"; exit 1; }
EOS
ALSA_CONFIG_PATH="$work/asound.conf" TOVIK_NO_MESSAGE_BOX=1 timeout 120 \
  xvfb-run -a -s "-screen 0 640x480x24" bash "$work/capture.sh"
cp "$work/tone.raw" "$out/tone.raw"
