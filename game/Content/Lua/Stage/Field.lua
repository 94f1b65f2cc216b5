-- The stage script of every level: builds the tile sheet and the map from the level's rows
-- (Keeper.level, see Keeper/Levels.lua), adds the objects, and moves the camera with the gardener.
-- The engine runs this file in an environment of its own and reads the table named like the
-- file, Field.
-- luacheck: globals Field Keeper
local level = Keeper.level

local function Colour(red, green, blue) return Graphics.MakeColor(red, green, blue) end

-- Tiles: 0 and 1 grass in two shades, 2 to 4 water that ripples from one shade to the next
-- (each tile names the tile that follows it and how long it shows), 5 a stone wall. The shader
-- recolours the outlines (Border); the fills (Inner) are what the level looks like by day.
local GRASS, WATER, WALL = 0, 2, 5
local sheet = TileSheet.Create()
-- A tile that does not change names itself as the next one.
sheet:Add(TileSheetTile.Create(Colour(40, 120, 40), Colour(64, 152, 60), 0, 0))
sheet:Add(TileSheetTile.Create(Colour(40, 120, 40), Colour(72, 164, 66), 1, 0))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(30, 90, 200), 3, 0.4))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(50, 110, 220), 4, 0.4))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(70, 130, 230), 2, 0.4))
sheet:Add(TileSheetTile.Create(Colour(90, 90, 90), Colour(140, 140, 130), 5, 0))

local width, height = #level.Rows[1], #level.Rows
local map = Map.Create(width, height)
for y = 0, height - 1 do
    local row = level.Rows[y + 1]
    for x = 0, width - 1 do
        local cell = map:GetTileAtXY(Point.Create(x, y))
        local kind = row:sub(x + 1, x + 1)
        if kind == "#" then
            cell.Index, cell.Wall = WALL, true
        elseif kind == "~" then
            -- Neighbouring water cells start on different shades, so the ripple moves.
            cell.Index, cell.Water = WATER + (x + y) % 3, true
        else
            cell.Index = GRASS + (x + y) % 2
        end
    end
end

-- The table the engine reads: the map and sheet become the stage's (they go with it).
Field = {
    Map = map,
    TileSheet = sheet,
    Shaders = { Keeper.folder .. "Stage/Evening.lua" },
    TileWidth = Keeper.tile,
    TileHeight = Keeper.tile,
    CameraWidth = math.min(width, Keeper.viewCells.X),
    CameraHeight = math.min(height, Keeper.viewCells.Y),
}

-- Called once while the stage is made: the objects of the level, and the number of flowers,
-- kept in the stage's State.
function Field.Initialize(self, stage)
    self.stage = stage -- a borrowed box: valid as long as the stage lives
    local objects = stage.Objector
    local flowers = 0
    for y, row in ipairs(level.Rows) do
        for x = 1, #row do
            local at, kind = Point.Create(x - 1, y - 1), row:sub(x, x)
            if kind == "G" then
                objects:Add("Gardener", at)
            elseif kind == "*" then
                objects:Add("Flower", at)
                flowers = flowers + 1
            elseif kind == "c" then
                objects:Add("Beetle", { at = at, team = Keeper.CRAWLERS })
            elseif kind == "h" then
                objects:Add("Beetle", { at = at, team = Keeper.HUNTERS })
            end
        end
    end
    stage.State.Flowers = flowers
end

-- Every pass, before the objects move: the camera keeps the gardener near the middle of the view,
-- without showing anything beyond the map's edges.
function Field.Update(self)
    local gardener = self.stage.Objector:Get("Gardener")
    if not gardener then return end
    local function Clamp(value, low, high) return math.max(low, math.min(value, high)) end
    local x = Clamp(gardener.Location.X - math.floor(self.CameraWidth / 2), 0, width - self.CameraWidth)
    local y = Clamp(gardener.Location.Y - math.floor(self.CameraHeight / 2), 0, height - self.CameraHeight)
    self.stage:SetCameraXY(Point.Create(x, y))
end
