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
EOP
then pass "the profile's parts add up to the run's time"; else fail "the profile is wrong"; fi
finish
