-- The garden's stage: its tile sheet and map are made here. Tiles: 0 grass, 1 to 3 water that
-- ripples from one shade to the next, 4 stone wall, 5 flowers.
-- luacheck: globals Meadow Garden
local function Colour(red, green, blue) return Graphics.MakeColor(red, green, blue) end

local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(Colour(40, 120, 40), Colour(60, 150, 60), 0, 0))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(30, 90, 200), 2, 0.4))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(50, 110, 220), 3, 0.4))
sheet:Add(TileSheetTile.Create(Colour(20, 60, 140), Colour(70, 130, 230), 1, 0.4))
sheet:Add(TileSheetTile.Create(Colour(90, 90, 90), Colour(140, 140, 130), 4, 0))
sheet:Add(TileSheetTile.Create(Colour(60, 150, 60), Colour(230, 120, 180), 5, 0))

local width, height = 20, 12
local map = Map.Create(width, height)
for y = 0, height - 1 do
    for x = 0, width - 1 do
        local cell = map:GetTileAtXY(Point.Create(x, y))
        local dx, dy = (x - 13) / 4, (y - 6) / 3
        if x == 0 or y == 0 or x == width - 1 or y == height - 1 then
            cell.Index, cell.Wall = 4, true
        elseif dx * dx + dy * dy <= 1 then
            -- Neighbouring water cells start on different shades, so the ripple moves.
            cell.Index, cell.Water = 1 + (x + y) % 3, true
        elseif (x * 7 + y * 3) % 11 == 0 then
            cell.Index = 5
        end
    end
end

Meadow = {
    Map = map,
    TileSheet = sheet,
    Shaders = { Garden.folder .. "Evening.lua" },
    TileWidth = Garden.tile,
    TileHeight = Garden.tile,
    CameraWidth = width,
    CameraHeight = height,
}

function Meadow.Initialize(self, stage)
    local objects = stage.Objector
    objects:Add("Gardener", Point.Create(3, 3))
    for number = 1, 3 do
        objects:Add("Beetle", number)
    end
end
