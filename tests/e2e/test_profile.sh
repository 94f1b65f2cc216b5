# tovik --profile FILE writes, at the end of the run, where the demo's time went part by part; the
# parts cover the run's wall-clock time.
source "$(dirname "$0")/lib.sh" "$1"
run_game --profile Logs/profile.txt --quit-after 2
expect_exit 0
expect_log Debug.log "Wrote the run's profile to Logs/profile.txt."
if python3 - "$GAME/Logs/profile.txt" <<'EOP'
import re, sys
text = open(sys.argv[1]).read()
print(text)
frames, wall = re.search(r'(\d+) frames in ([\d.]+) s of wall-clock time', text).groups()
parts = {}
for name in ['input', 'screens \(update\)', 'Core.Update \(with stages and objects\)', 'drawing',
             'copy to the window', 'collector', 'waiting for the timer']:
    parts[name] = float(re.search('^' + name + r' +([\d.]+) ', text, re.M).group(1))
total = sum(parts.values())
assert int(frames) > 10, frames
# The demo's own drawing and scripts take time, and most of a frame is spent waiting.
assert parts['drawing'] > 0 and parts['Core.Update \(with stages and objects\)'] > 0, parts
assert abs(total - float(wall)) <= 0.1 * float(wall), (total, wall)
# The demo's scripts were sampled: its own files and functions head the lists.
samples = int(re.search(r'(\d+) samples, one every 1000 instructions', text).group(1))
assert samples > 0, samples
assert re.search(r'^  \d+  Content/Lua/\S+\.lua$', text, re.M), 'no script file'
assert re.search(r'^  \d+  Content/Lua/\S+\.lua:\d+', text, re.M), 'no script function'
EOP
then pass "the profile's parts add up to the run's time"; else fail "the profile is wrong"; fi

# F10 shows the last second's parts over the picture while the run is profiled (or with --watch).
cat > "$WORK/drive.sh" <<EOS
"$GAME/tovik" --profile Logs/second.txt --quit-after 30 > "$WORK/stdout.txt" 2>&1 & pid=\$!
for i in \$(seq 600); do grep -qF "Title screen up" "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
W=\$(timeout 20 xdotool search --sync --name '^Tovik\$' | head -1)
xdotool windowfocus --sync "\$W"
xdotool keydown F10
for i in \$(seq 50); do
    xwd -root -display "\$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
    python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); i = (20 * 1024 + 396) * 3; sys.exit(0 if tuple(d[i:i + 3]) == (0, 0, 64) else 1)" "$WORK/shot.rgb" && break
    sleep 0.2
done
xdotool keyup F10
xdotool keydown Escape
for i in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
wait \$pid
EOS
PATH="$WORK/bin:$PATH" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
check_shot "F10 shows the overlay with its text" \
    'ok = pixel(396, 20) == (0, 0, 64) and count((255, 255, 255), 8, 16, 400, 120) > 300'
finish
