-- A stage for the API fuzzer: its description is partly random, its handlers call back into
-- the API through the fuzzer.
-- luacheck: globals Field Fuzz SampleFiles
local sheet = TileSheet.Create()
for _ = 1, Fuzz.Int(0, 4) do
    pcall(function() sheet:Add(TileSheetTile.Create(Fuzz.Value("integer"), Fuzz.Value("integer"),
                                                    Fuzz.Int(-1, 5), Fuzz.Value("number"))) end)
end
local width, height = Fuzz.Int(1, 12), Fuzz.Int(1, 12)
local map = Map.Create(width, height)
for _ = 1, Fuzz.Int(0, 6) do
    pcall(function()
        local cell = map:GetTileAtXY(Point.Create(Fuzz.Int(-1, width), Fuzz.Int(-1, height)))
        cell.Index = Fuzz.Int(-1, 6)
    end)
end

local function Maybe(value) if Fuzz.Chance(0.9) then return value end return Fuzz.Value() end

Field = {
    Map = Maybe(map),
    TileSheet = Maybe(sheet),
    Shaders = Maybe({ SampleFiles.shader }),
    TileWidth = Maybe(Fuzz.Int(1, 8)),
    TileHeight = Maybe(Fuzz.Int(1, 8)),
    CameraWidth = Maybe(Fuzz.Int(1, 10)),
    CameraHeight = Maybe(Fuzz.Int(1, 10)),
}

function Field.Initialize(self, stage)
    Fuzz.Keep(stage)
    for _ = 1, Fuzz.Int(0, 3) do
        pcall(function() Fuzz.Keep(stage.Objector:Add("Walker", Fuzz.Value()).Box) end)
    end
    Fuzz.Callback()
end

function Field.Update(self, elapsed)
    if Fuzz.Chance(0.1) then self.Map = Fuzz.Value("Map") end
    Fuzz.Callback()
end

function Field.Draw(self, target, point)
    Fuzz.Callback()
end
