# A failure in each kind of script the engine calls (a screen, an object, a stage, a shader)
# prints a traceback naming the failing file and line on the terminal,
# while Tovik.log gets the same entry as before, with no traceback.
source "$(dirname "$0")/lib.sh" "$1"
L="$GAME/Content/Lua/Broken"
mkdir -p "$L"

expect_stdout() {
    if grep -qF -- "$1" "$WORK/stdout.txt"; then pass "stdout has: $1"; else fail "stdout lacks: $1"; cat "$WORK/stdout.txt"; fi
}

cat > "$L/Panel.lua" <<'EOS'
Panel = {}
local function Tally(self) return self.count + 1 end
function Panel:Update() self.total = Tally(self) end
EOS
cat > "$L/Crate.lua" <<'EOS'
Crate = {}
function Crate:Initialize(box) self.Location = Point.Create(1, 1) self.Width, self.Height = 1, 1 end
function Crate:Update() local weight = nil; self.speed = weight * 2 end
EOS
cat > "$L/Yard.lua" <<'EOS'
local map = Map.Create(4, 4)
local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(0, 0, 0, 0))
Yard = { Map = map, TileSheet = sheet, Shaders = SHADERS, TileWidth = 16, TileHeight = 16, CameraWidth = 4, CameraHeight = 4 }
function Yard:Initialize(stage) end
function Yard:Update(stage) if FAIL_STAGE then error("the yard flooded") end end
EOS
cat > "$L/Lid.lua" <<'EOS'
Lids = {}
EOS
cat > "$L/Dusk.lua" <<'EOS'
function Shade(cell)
    error("the dusk shader broke")
end
EOS

# run_case KIND: Game.lua makes the failure of KIND happen in the first frame.
run_case() {
    game_script <<EOF2
$GAME_PRELUDE
Core = {}
local folder = Game.AbsolutePath .. "Content/Lua/Broken/"
local stage
function Core.Initialize(core)
    KIND = "$1"
    if KIND == "screen" then
        Game.Screeny:Register("Panel", folder .. "Panel.lua")
        Game.Screeny:Add("Panel")
    elseif KIND == "tableless" then
        Game.Screeny:Register("Lid", folder .. "Lid.lua")
        Game.Screeny:Add("Lid")
    else
        SHADERS = KIND == "shader" and { folder .. "Dusk.lua" } or {}
        FAIL_STAGE = KIND == "stage"
        Game:RegisterObject(folder .. "Crate.lua", "Crate")
        stage = Stage.Create(State.Create(), folder .. "Yard.lua")
        if KIND == "object" then stage.Objector:Add("Crate", 0) end
    end
end
function Core.Update(core)
    if stage then stage:Update(Game.ElapsedTime) end
end
function Core.Draw(core, target) if stage then stage:Draw(target, Point.Create(0, 0)) end end
EOF2
    run_game
    expect_exit 1
}

# check KIND FILE LINE MESSAGE: the log's last entry is the failure as before (the script library
# cuts a long path at its front), with no traceback; stdout adds the traceback.
check() {
    sed -n '/^Running game\.\.\.$/,$p' "$GAME/Logs/Tovik.log" > "$WORK/entry.txt"
    if grep -qxF "Couldn't run game." "$WORK/entry.txt" && grep -qF -- "Broken/$2:$3: $4" "$WORK/entry.txt"; then
        pass "$1: the log has its entry"
    else
        fail "$1: the log lacks: Broken/$2:$3: $4"; cat "$GAME/Logs/Tovik.log"
    fi
    if grep -q "stack traceback" "$GAME/Logs/Tovik.log"; then fail "$1: the log has a traceback"; else pass "$1: the log has no traceback"; fi
    expect_stdout "stack traceback:"
    expect_stdout "	Content/Lua/Broken/$2:$3:"
}

echo "== a screen's Update, two calls deep"
run_case screen
check screen Panel.lua 2 "attempt to perform arithmetic on field 'count' (a nil value)"
expect_stdout "	Content/Lua/Broken/Panel.lua:3: in function <"

echo "== an object's Update, reached through the stage from Core.Update"
run_case object
check object Crate.lua 3 "attempt to perform arithmetic on local 'weight' (a nil value)"
expect_stdout "	Content/Lua/Game/Game.lua:25: in function <"

echo "== a stage's Update"
run_case stage
check stage Yard.lua 6 "the yard flooded"
expect_stdout "	Content/Lua/Game/Game.lua:25: in function <"

echo "== a shader"
run_case shader
check shader Dusk.lua 2 "the dusk shader broke"
expect_stdout "	Content/Lua/Game/Game.lua:27: in function <"

echo "== a screen file without its table: the log's text as before, the terminal names the file"
run_case tableless
if grep -qF "Lid is nil." "$GAME/Logs/Tovik.log" && ! grep -qF "Lid.lua" "$GAME/Logs/Tovik.log"; then
    pass "tableless: the log has its entry"
else
    fail "tableless: the log's entry changed"; cat "$GAME/Logs/Tovik.log"
fi
expect_stdout "Content/Lua/Broken/Lid.lua defines no table Lid: attempt to index a nil value"

finish
