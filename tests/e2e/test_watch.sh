# tovik --watch: a saved object script runs in the live object with its fields kept; a broken save
# shows its error over the game while the old code runs on; a script error pauses the game on the
# error screen until the file is saved again (F5 goes on, Escape quits with the failure); a saved
# Game.lua starts the game again in a new script state.
source "$(dirname "$0")/lib.sh" "$1"
L="$GAME/Content/Lua/Live"
mkdir -p "$L"

cat > "$L/Yard.lua" <<'EOS'
local map = Map.Create(4, 4)
local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(0, 0, 0, 0))
Yard = { Map = map, TileSheet = sheet, Shaders = {}, TileWidth = 16, TileHeight = 16, CameraWidth = 4, CameraHeight = 4 }
function Yard:Initialize(stage) end
EOS

# walker VERSION STEP [EXTRA]: the object script; every 5th frame it logs its version, its frames
# and its count, which grows by STEP a frame; both start at 0 only in Initialize.
walker() {
    cat > "$L/Walker.lua.new" <<EOS
Walker = {}
function Walker:Initialize(box)
    self.Location = Point.Create(1, 1) self.Width, self.Height = 1, 1
    self.frames, self.count = 0, 0
end
function Walker:Update()
    self.frames, self.count = self.frames + 1, self.count + $2
    ${3:-}
    if self.frames % 5 == 0 then Game.Loggy:Write("walker $1 frames=" .. self.frames .. " count=" .. self.count .. "\n") end
end
EOS
    mv "$L/Walker.lua.new" "$L/Walker.lua" # saved the way many editors save: a rename
}
walker v1 1

# game VERSION: the game script; Core.Draw fills a square in the version's colour.
game() {
    game_script <<EOS
$GAME_PRELUDE
Core = {}
local folder = Game.AbsolutePath .. "Content/Lua/Live/"
local stage
function Core.Initialize(core)
    Game.Loggy:Write("game $1 started\n")
    Game:RegisterObject(folder .. "Walker.lua", "Walker")
    stage = Stage.Create(State.Create(), folder .. "Yard.lua")
    stage.Objector:Add("Walker", 0)
end
function Core.Update(core) stage:Update(Game.ElapsedTime) end
function Core.Draw(core, target)
    target:DrawPrimitive(Rectangle.Create(200, 100, 299, 199), PrimitiveMode.Filled, Graphics.MakeColor($2))
end
EOS
}
game v1 "0, 200, 0"

# The run, driven from inside the display; each step waits for what the engine logs.
cat > "$WORK/drive.sh" <<EOS2
source "$WORK/steps.sh"
"$GAME/tovik" --watch > "$WORK/stdout.txt" 2>&1 & pid=\$!
drive
wait \$pid
echo \$? > "$WORK/exit-code"
EOS2
{
    declare -f walker game game_script
    echo "L='$L' GAME='$GAME' WORK='$WORK' GAME_PRELUDE='$GAME_PRELUDE'"
    cat <<'EOS'
SCRIPT="$GAME/Logs/Script.log" DEBUG="$GAME/Logs/Debug.log"
# await FILE TEXT: true once FILE has a line with TEXT; false when the game ended or after 60 s.
await() { for i in $(seq 600); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
step() { echo "$1" >> "$WORK/steps.txt"; }
shot() { xwd -root -display "$DISPLAY" | convert xwd:- -depth 8 rgb:"$WORK/$1.rgb"; }
# shot_when NAME X Y R,G,B: takes the screenshot once the pixel (X, Y) has that colour (the log line
# comes before the frame that shows it), or the last try's after 10 s.
shot_when() {
    for i in $(seq 50); do
        shot "$1"
        python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); i = ($3 * 1024 + $2) * 3; sys.exit(0 if tuple(d[i:i + 3]) == ($4) else 1)" "$WORK/$1.rgb" && return
        sleep 0.2
    done
}
lines() { grep -c -- "$1" "$SCRIPT"; }
# hold KEY FILE TEXT: holds KEY until FILE shows TEXT, so a busy machine's few frames still see it.
hold() { xdotool keydown "$1"; await_count "$2" "$3" 2; xdotool keyup "$1"; }
# await_count FILE TEXT N: true once FILE has N lines with TEXT.
await_count() { for i in $(seq 600); do [ "$(grep -cF -- "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
last() { grep -o "walker $1 frames=[0-9]* count=[0-9]*" "$SCRIPT" | tail -1; }
drive() {
    await "$SCRIPT" "walker v1 frames=10 " || return
    W=$(timeout 20 xdotool search --sync --name '^Tovik$' | head -1)
    xdotool windowfocus --sync "$W"
    before=$(last v1 | sed 's/.*frames=\([0-9]*\).*/\1/')
    saved=$(date +%s%N)
    walker v2 100
    await_count "$SCRIPT" "walker v2 " 2 && step "v2 runs"
    echo "milliseconds from the save to the new code's second line: $((($(date +%s%N) - saved) / 1000000))" >> "$WORK/steps.txt"
    # The frames go on from where v1 left them; the count now grows by 100 a frame.
    read -r f1 c1 f2 c2 <<< "$(grep -o 'walker v2 frames=[0-9]* count=[0-9]*' "$SCRIPT" | head -2 | sed 's/.*frames=\([0-9]*\) count=\([0-9]*\)/\1 \2/' | tr '\n' ' ')"
    echo "v1 at frame $before; v2 from frame $f1 count $c1 to frame $f2 count $c2" >> "$WORK/steps.txt"
    [ "$f1" -gt "$before" ] && step "kept fields"
    [ $((c2 - c1)) -eq $((100 * (f2 - f1))) ] && step "new behaviour"

    # A syntax error: the old code runs on under the error.
    printf 'Walker = {\nfunction Walker:Update() end\n' > "$L/Walker.lua"
    await "$DEBUG" "Couldn't reload Content/Lua/Live/Walker.lua" && step "reload refused"
    n=$(grep -c "walker v2 " "$SCRIPT")
    await_count "$SCRIPT" "walker v2 " $((n + 3)) && step "v2 runs on"
    shot_when broken 4 476 48,0,0
    walker v3 1000
    await "$SCRIPT" "walker v3 " && step "v3 runs"
    n=$(grep -c "walker v3 " "$SCRIPT")
    await_count "$SCRIPT" "walker v3 " $((n + 3))
    shot fixed

    # A script error: the game pauses on the error screen; saving the file goes on.
    walker v4 1 'error("the walker tripped")'
    await "$DEBUG" "Script error; the game is paused:" && step "paused"
    await "$DEBUG" "the walker tripped"
    n=$(wc -c < "$SCRIPT")
    shot_when paused 630 240 48,0,0
    [ "$(wc -c < "$SCRIPT")" -eq "$n" ] && step "nothing runs while paused"
    walker v5 1
    await "$DEBUG" "The game goes on." && await "$SCRIPT" "walker v5 " && step "v5 runs"

    # Game.lua: a fresh start.
    game v2 "0, 0, 220"
    await "$SCRIPT" "game v2 started" && step "game restarted"
    await "$SCRIPT" "walker v5 frames=5 count=5" && step "walker counts from 0"
    await "$SCRIPT" "walker v5 frames=15 "
    shot restarted

    # F5 goes on past the error; Escape ends the run with it.
    walker v6 1 'error("the walker fell")'
    await "$DEBUG" "the walker fell" && step "paused again"
    hold F5 "$DEBUG" "The game goes on." # already seen once: the count says this one
    await_count "$DEBUG" "The game goes on." 2 && step "F5 goes on"
    await_count "$DEBUG" "the walker fell" 2 && step "fails again"
    xdotool keydown Escape
    for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    xdotool keyup Escape
}
EOS
} > "$WORK/steps.sh"
PATH="$WORK/bin:$PATH" timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" || true
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo 99)
touch "$WORK/steps.txt"
cat "$WORK/steps.txt"

for wanted in "v2 runs" "kept fields" "new behaviour" "reload refused" "v2 runs on" "v3 runs" "paused" \
    "nothing runs while paused" "v5 runs" "game restarted" "walker counts from 0" "paused again" "F5 goes on" "fails again"; do
    if grep -q "^$wanted" "$WORK/steps.txt"; then pass "$wanted"; else fail "no step: $wanted"; fi
done
expect_exit 1
expect_log Tovik.log "Couldn't run game."
expect_log Tovik.log "the walker fell"

# The pictures: the window sits at the screen's top left.
shot_check() { cp "$WORK/$1.rgb" "$WORK/shot.rgb" 2>/dev/null || : > "$WORK/shot.rgb"; check_shot "$2" "$3"; }
# Broken save: the square still drawn above a dark red panel with white text at the bottom.
shot_check broken "a refused reload shows its error under the running game" \
    'ok = pixel(250, 150) == (0, 200, 0) and count((48, 0, 0), 0, 340, 639, 479) > 20000 and count((255, 255, 255), 0, 340, 639, 479) > 200'
shot_check fixed "the fixed file takes the error away" \
    'ok = pixel(250, 150) == (0, 200, 0) and count((48, 0, 0), 0, 340, 639, 479) == 0'
shot_check paused "a script error pauses on the error screen" \
    'ok = count((48, 0, 0), 0, 0, 639, 479) > 250000 and count((255, 255, 255), 0, 0, 639, 479) > 300 and count((0, 200, 0), 0, 0, 639, 479) == 0'
shot_check restarted "the new Game.lua draws" 'ok = pixel(250, 150) == (0, 0, 220)'
finish
