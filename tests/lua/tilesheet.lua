-- Tile sheets and their tiles from scripts: numbering, editing, handles, files and errors.
local three = "local s = TileSheet.Create() for i = 0, 2 do s:Add(TileSheetTile.Create(0, 0, 10 + i, i / 2)) end "
local path = "local path = Game.AbsolutePath .. 'Data/test.tiles' "
local badIndex = "Invalid index for a tile.\nLogic error?"
return {
    { name = "a new sheet is empty", code = "return TileSheet.Create().Total", expect = 0 },
    { name = "Add appends", code = "local s = TileSheet.Create() s:Add(TileSheetTile.Create(1, 2, 3, 4.5)) return s.Total .. ' ' .. s[0].Speed", expect = "1 4.5" },
    { name = "tiles are numbered in order", code = three .. "return s[0].Next .. s[1].Next .. s[2].Next", expect = "101112" },
    { name = "negative numbers read tile 0", code = three .. "return s[-5].Next", expect = 10 },
    { name = "numbers are truncated", code = three .. "return s[1.9].Next", expect = 11 },
    { name = "reading at Total", code = three .. "return s[3]", error = badIndex },
    { name = "reading a huge number", code = three .. "return s[1e300]", error = badIndex },
    { name = "reading an empty sheet", code = "return TileSheet.Create()[0]", error = badIndex },
    { name = "replacing at Total", code = three .. "s[3] = TileSheetTile.Create()", error = badIndex },
    { name = "removing at Total", code = three .. "s[3] = nil", error = badIndex },
    { name = "a failed write changes nothing", code = three .. "pcall(function() s[7] = nil end) return s.Total", expect = 3 },
    { name = "removal closes the gap", code = three .. "s[1] = nil return s.Total .. ' ' .. s[1].Next", expect = "2 12" },
    { name = "negative numbers remove tile 0", code = three .. "s[-1] = nil return s[0].Next", expect = 11 },
    { name = "a sheet's tile is the tile itself", code = three .. "s[0].Next = 2 return s[0].Next", expect = 2 },
    { name = "Add copies", code = "local s = TileSheet.Create() local t = TileSheetTile.Create() s:Add(t) t.Next = 9 return s[0].Next", expect = 0 },
    { name = "replacing copies", code = three .. "local t = TileSheetTile.Create(0, 0, 5) s[2] = t t.Next = 6 return s[2].Next", expect = 5 },
    { name = "a replaced tile's handle is detached",
      code = three .. "local old = s[0] s[0] = TileSheetTile.Create(0, 0, 7) old.Next = 1 return old.Next .. s[0].Next", expect = "17" },
    { name = "replacing a tile with itself", code = three .. "s[1] = s[1] return s[1].Next", expect = 11 },
    { name = "a removed tile's handle", code = three .. "local t = s[1] s[1] = nil return t.Next",
      error = "at position 1 in stack: expected valid TileSheetTile, got null" },
    { name = "a removed tile cannot be added", code = three .. "local t = s[1] s[1] = nil s:Add(t)",
      error = "at position 2 in stack: expected valid TileSheetTile, got null" },
    { name = "a handle after its sheet was collected",
      code = "local t do " .. three .. "t = s[2] end collectgarbage() collectgarbage() t.Next = 1",
      error = "at position 1 in stack: expected valid TileSheetTile, got null" },
    { name = "Total and methods", code = three .. "return s.Total .. type(s.Add) .. type(s.SaveToFile) .. s.__name", expect = "3functionfunctionTileSheet" },
    { name = "a string of digits is a name", code = three .. "return s['0']", error = "0 is an invalid index" },
    { name = "unknown name", code = "return TileSheet.Create().Count", error = "Count is an invalid index" },
    { name = "Total is read-only", code = "TileSheet.Create().Total = 1", error = "bad argument #2 to '?' (number expected, got string)" },
    { name = "writing a number", code = three .. "s[0] = 5", error = "bad argument #3 to '?' (TileSheetTile expected, got number)" },
    { name = "Add needs a tile", code = "TileSheet.Create():Add(TileSheet.Create())",
      error = "bad argument #1 to 'Add' (TileSheetTile expected, got userdata)" },

    { name = "a new tile is opaque black", code = "local t = TileSheetTile.Create() return t.Border .. ' ' .. t.Inner .. ' ' .. t.Next .. ' ' .. t.Speed",
      expect = "-16777216 -16777216 0 0" },
    { name = "one argument sets nothing", code = "local t = TileSheetTile.Create(255) return t.Border .. ' ' .. t.Inner", expect = "-16777216 -16777216" },
    { name = "two arguments set the colours", code = "local t = TileSheetTile.Create(0x11223344, 0x01020304) return t.Border .. ' ' .. t.Inner .. ' ' .. t.Next",
      expect = "287454020 16909060 0" },
    { name = "four arguments", code = "local t = TileSheetTile.Create(0, 0, 4, -0.25) return t.Next .. ' ' .. t.Speed", expect = "4 -0.25" },
    { name = "a negative Next in Create", code = "return TileSheetTile.Create(0, 0, -3).Next", expect = 0 },
    { name = "a colour that is no number", code = "TileSheetTile.Create('red', 0)",
      error = "bad argument #1 to 'Create' (number expected, got string)" },
    { name = "Next -3 stores 0", code = "local t = TileSheetTile.Create() t.Next = -3 return t.Next", expect = 0 },
    { name = "a negative Speed is kept", code = "local t = TileSheetTile.Create() t.Speed = -1.5 return t.Speed", expect = -1.5 },
    { name = "colours come back at 32 bits", code = "local t = TileSheetTile.Create() t.Border = -1 t.Inner = 0x7F00FF80 return t.Border .. ' ' .. t.Inner",
      expect = "-1 2130771840" },
    { name = "unknown tile key", code = "return TileSheetTile.Create().Colour", error = "Colour is an invalid index" },
    { name = "unknown tile key written", code = "TileSheetTile.Create().Colour = 1", error = "Colour is an invalid index" },
    { name = "a tile's metatable entries", code = "return TileSheetTile.Create().__name", expect = "TileSheetTile" },

    { name = "save and load back",
      code = path .. "local s = TileSheet.Create() s:Add(TileSheetTile.Create(0x11223344, -1, 1, 0.125)) " ..
             "s:Add(TileSheetTile.Create(0, 0x7F000001, 0, 1e300)) s[0].Inner = 0x55 s:SaveToFile(path) " ..
             "local l = TileSheet.Create(path) local a, b = l[0], l[1] " ..
             "return table.concat({l.Total, a.Border, a.Inner, a.Next, a.Speed, b.Border, b.Inner, b.Next, b.Speed}, ' ')",
      expect = "2 287454020 85 1 0.125 0 2130706433 0 1e+300" },
    { name = "SaveToFile returns nothing", code = path .. "return select('#', TileSheet.Create():SaveToFile(path))", expect = 0 },
    { name = "loading a missing file",
      code = "local p = Game.AbsolutePath .. 'missing.tiles' local ok, e = pcall(TileSheet.Create, p) " ..
             "return e == p .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"", expect = true },
    { name = "loading a map file",
      code = path .. "Map.Create(1, 1):SaveToFile(path) local ok, e = pcall(TileSheet.Create, path) " ..
             "return e == path .. ' is not a valid tile sheet.\\nWrong file?'", expect = true },
    { name = "saving into a folder that does not exist",
      code = "local p = Game.AbsolutePath .. 'No/x.tiles' local ok, e = pcall(TileSheet.Create().SaveToFile, TileSheet.Create(), p) " ..
             "return e == p .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"", expect = true },
    { name = "a path that is no string", code = "TileSheet.Create({})", error = "bad argument #1 to 'Create' (string expected, got table)" },
}
