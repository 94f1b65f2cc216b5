-- Maps and their cells from scripts: sizes, cells by position, flags, files and errors.
local map = "local m = Map.Create(3, 2) local function at(x, y) return m:GetTileAtXY(Point.Create(x, y)) end "
local path = "local path = Game.AbsolutePath .. 'Data/test.map' "
local outside = "Index is out o' bounds.\nLogic error?"
local flags = "local function f(c) local s = '' for _, k in ipairs({'Impassable', 'Water', 'Wall', 'Floor', 'Special'}) do " ..
              "s = s .. (c[k] and '1' or '0') end return s end "
return {
    { name = "size", code = map .. "return m.Width .. 'x' .. m.Height .. ' v' .. m.Version", expect = "3x2 v1" },
    { name = "every cell starts at zero",
      code = map .. flags .. "local s = '' for y = 0, 1 do for x = 0, 2 do s = s .. at(x, y).Index .. f(at(x, y)) .. ' ' end end return s",
      expect = "000000 000000 000000 000000 000000 000000 " },
    { name = "a cell is the map's own", code = map .. "at(2, 1).Index = 5 return at(2, 1).Index .. at(1, 1).Index .. at(2, 0).Index", expect = "500" },
    { name = "right of the map", code = map .. "return at(3, 0)", error = outside },
    { name = "below the map", code = map .. "return at(0, 2)", error = outside },
    { name = "left of the map", code = map .. "return at(-1, 0)", error = outside },
    { name = "above the map", code = map .. "return at(0, -1)", error = outside },
    { name = "GetTileAtXY needs a Point", code = map .. "return m:GetTileAtXY(1, 1)",
      error = "bad argument #1 to 'GetTileAtXY' (Point expected, got number)" },
    { name = "negative sizes count as zero", code = "local m = Map.Create(-3, 2) return m.Width .. 'x' .. m.Height", expect = "0x2" },
    { name = "an empty map has no cells", code = "return Map.Create(0, 5):GetTileAtXY(Point.Create(0, 0))", error = outside },
    { name = "a size that cannot be allocated", code = "return Map.Create(65536, 32768)", error = "Couldn't allocate map.\nOut of memory?" },
    { name = "one size is not enough", code = "return Map.Create(5)", error = "bad argument #2 to 'Create' (number expected, got no value)" },
    { name = "a number is no path", code = "return Map.Create(2, 3).Height", expect = 3 },

    { name = "Index -7 stores 0", code = map .. "at(0, 0).Index = -7 return at(0, 0).Index", expect = 0 },
    { name = "Index beyond any sheet", code = map .. "at(0, 0).Index = 1000 return at(0, 0).Index", expect = 1000 },
    { name = "Index needs a number", code = map .. "at(0, 0).Index = 'x'", error = "bad argument #3 to '?' (number expected, got string)" },
    { name = "each flag its own bit", code = map .. flags .. "local c = at(1, 0) c.Wall = true c.Special = 1 return f(c)", expect = "00101" },
    { name = "0 is true", code = map .. flags .. "local c = at(0, 0) c.Water = 0 return f(c)", expect = "01000" },
    { name = "nil and false clear", code = map .. flags .. "local c = at(0, 0) c.Water = true c.Floor = true c.Water = nil c.Floor = false return f(c)", expect = "00000" },
    { name = "clearing leaves other flags", code = map .. flags .. "local c = at(0, 0) c.Impassable = 'yes' c.Floor = {} c.Impassable = false return f(c)", expect = "00010" },

    { name = "unknown map key", code = map .. "return m.Size", error = "Size is an invalid index" },
    { name = "methods win", code = map .. "return type(m.GetTileAtXY) .. m.__name", expect = "functionMap" },
    { name = "a map cannot be assigned to", code = map .. "m.Width = 4", error = "attempt to index local 'm' (a userdata value)" },
    { name = "unknown cell key", code = map .. "return at(0, 0).Lava", error = "Lava is an invalid index" },
    { name = "unknown cell key written", code = map .. "at(0, 0).Lava = true", error = "Lava is an invalid index" },
    { name = "no MapTile static table", code = "return MapTile", expect = nil },
    { name = "a cell after its map was collected",
      code = "local c do local m = Map.Create(2, 2) c = m:GetTileAtXY(Point.Create(1, 1)) end collectgarbage() collectgarbage() return c.Index",
      error = "at position 1 in stack: expected valid MapTile, got null" },
    { name = "writing a cell after its map was collected",
      code = "local c do local m = Map.Create(2, 2) c = m:GetTileAtXY(Point.Create(1, 1)) end collectgarbage() collectgarbage() c.Water = true",
      error = "at position 1 in stack: expected valid MapTile, got null" },

    { name = "save and load back",
      code = map .. path .. flags .. "at(0, 0).Index = 4 at(2, 1).Index = 9 at(2, 1).Water = true at(1, 0).Special = true " ..
             "m:SaveToFile(path) local l = Map.Create(path) local function c(x, y) return l:GetTileAtXY(Point.Create(x, y)) end " ..
             "return l.Width .. l.Height .. ' ' .. c(0, 0).Index .. c(2, 1).Index .. c(1, 1).Index .. ' ' .. f(c(2, 1)) .. f(c(1, 0)) .. f(c(0, 0))",
      expect = "32 490 010000000100000" },
    { name = "an empty map saves but does not load",
      code = path .. "Map.Create(0, 5):SaveToFile(path) return Map.Create(path)", error = "Width cannot be zero.\nWrong file?" },
    { name = "a tile sheet is no map",
      code = path .. "TileSheet.Create():SaveToFile(path) return Map.Create(path)", error = "Not a map file.\nWrong file?" },
    { name = "loading a missing file",
      code = "local p = Game.AbsolutePath .. 'missing.map' local ok, e = pcall(Map.Create, p) " ..
             "return e == p .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"", expect = true },
    { name = "SaveToFile returns nothing", code = map .. path .. "return select('#', m:SaveToFile(path))", expect = 0 },
    { name = "SaveToFile needs a path", code = map .. "m:SaveToFile()", error = "bad argument #1 to 'SaveToFile' (string expected, got no value)" },
}
