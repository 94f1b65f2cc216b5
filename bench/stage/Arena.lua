-- A stage of 40 x 30 cells of 16 x 16 pixels under one shader, with ObjectCount walkers.
-- The map and the tile sheet are made here: four tiles, two of them blinking into each other.
local sheet = TileSheet.Create()
sheet:Add(TileSheetTile.Create(Graphics.MakeColor(40, 40, 40), Graphics.MakeColor(20, 60, 20), 0, 0))
sheet:Add(TileSheetTile.Create(Graphics.MakeColor(40, 40, 40), Graphics.MakeColor(20, 20, 80), 2, 0.5))
sheet:Add(TileSheetTile.Create(Graphics.MakeColor(40, 40, 40), Graphics.MakeColor(30, 30, 120), 1, 0.5))
sheet:Add(TileSheetTile.Create(Graphics.MakeColor(90, 90, 90), Graphics.MakeColor(70, 60, 40), 3, 0))
local map = Map.Create(40, 30)
for y = 0, 29 do
    for x = 0, 39 do
        map:GetTileAtXY(Point.Create(x, y)).Index = (x == 0 or y == 0 or x == 39 or y == 29) and 3
            or ((x + y) % 7 == 0 and 1 or 0)
    end
end

Arena = {
    Map = map, TileSheet = sheet, Shaders = { ShaderPath },
    TileWidth = 16, TileHeight = 16, CameraWidth = 40, CameraHeight = 30,
}

function Arena.Initialize(self, stage)
    local objects = stage.Objector
    for number = 1, ObjectCount do
        objects:Add("Walker", number)
    end
end
