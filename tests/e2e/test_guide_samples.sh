# The guide's samples (docs/samples) run in a game: the stale boxes fail as the guide says, the
# saving helpers write and read back their files, and the object script lives on a stage.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$GAME/Content/Lua/Samples"
cp "$REPO"/docs/samples/*.lua "$GAME/Content/Lua/Samples/"
cat > "$GAME/Content/Lua/Samples/Plot.lua" <<'EOF'
local map = Map.Create(8, 6)
local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(0, 0, 0, 0))
Plot = { Map = map, TileSheet = sheet, Shaders = {}, TileWidth = 16, TileHeight = 16, CameraWidth = 8, CameraHeight = 6 }
function Plot.Initialize(self, stage) end
EOF
game_script <<EOF2
$(cat "$REPO/docs/samples/Environments.lua")
Tovik = {}
Core = {}
local function log(text) Game.Loggy:Write(text .. "\n") end
local Stale = require("Samples.Stale")
local Saving = require("Samples.Saving")
local plot = Game.AbsolutePath .. "Content/Lua/Samples/Plot.lua"
local frame = 0
local stage
function Core.Initialize(core)
    -- The error as pcall gives it, after the script position.
    local function Error(ok, message) return tostring(ok) .. " " .. tostring(message):match("at position.*") end
    log("view: " .. Error(Stale.ViewOfACollectedState()))
    log("cell: " .. Error(Stale.CellOfACollectedStage(plot)))
    local progress = Saving.LoadProgress()
    log("new progress: level " .. progress.Garden.Level)
    Saving.SaveProgress(progress, 2, "The pond")
    log("saved progress: " .. Saving.LoadProgress().Garden.Name)
    log("volume: " .. Saving.Option("Volume", 5) .. " " .. Game.Options.Volume)
    Game:RegisterObject(Game.AbsolutePath .. "Content/Lua/Samples/Mole.lua", "Mole")
    stage = Stage.Create(State.Create(), plot)
    stage.Objector:Add("Mole", Point.Create(4, 2))
end
function Core.Update(core)
    frame = frame + 1
    if frame == 1 then
        Saving.AddControl("Dig", Key.D)
        local mole = stage.Objector:Get("Mole")
        stage.Objector:BroadcastToTeam("Hide", 2, 3)
        log("hidden: " .. tostring(mole.hidden))
        stage.Objector:Broadcast("Caught")
    end
    stage:Update(Game.ElapsedTime)
    if frame == 3 then
        log("moles left: " .. tostring(stage.Objector:Get("Mole")))
        Game:Quit()
    end
end
function Core.Draw(core, target) stage:Draw(target, Point.Create(0, 0)) end
EOF2
run_game
expect_exit 0
expect_lines_in_order Script.log \
    "view: false at position 1 in stack: expected valid STable, got null" \
    "cell: false at position 1 in stack: expected valid MapTile, got null" \
    "new progress: level 1" "saved progress: The pond" "volume: 5 5" \
    "hidden: true" "A mole left the garden at (4, 2)" "moles left: nil"
grep -q 'Name="Dig" Type="0" Button="4"' "$GAME/Data/Game/Controls.xml" && pass "the Dig control was saved" ||
    { fail "the Dig control was not saved"; cat "$GAME/Data/Game/Controls.xml"; }
[ -s "$GAME/Data/Game/Progress.state" ] && pass "Progress.state written" || fail "no Progress.state"

finish
