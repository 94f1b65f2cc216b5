-- docs/api/tiles.lua: tile sheets, their tiles, maps and map cells.
local wrongFile = "Wrong file?"
return {
  classes = {
    {
      name = "TileSheet",
      description = "sheet[i] with a number: the sheet's own tile i (negative numbers count as 0); a TileSheetTile that stops working once the tile is removed or the sheet is gone. Errors: \"Invalid index for a tile.\\nLogic error?\" when i is Total or more. sheet[i] = tile puts a copy of tile in place of tile i (handles onto the old tile keep working, detached from the sheet, and the old tile lives as long as one of them does); sheet[i] = nil removes tile i and later tiles move down one number. Negative numbers count as 0. Errors: \"Invalid index for a tile.\\nLogic error?\" when i is Total or more.",
      sample = "TileSheet.Create()",
      summary = "An ordered list of tiles numbered from 0: the palette a map's cells refer to.",
      properties = {
        { name = "Total", type = "integer", access = "r", summary = "The number of tiles." },
      },
      statics = {
        { name = "Create", summary = "A new empty sheet, or the sheet stored in a tile sheet file.",
          signatures = {
            { params = {}, returns = { "TileSheet" } },
            { params = { { "path", "string" } }, returns = { "TileSheet" } },
          },
          errors = {
            "path .. \" is not a valid tile sheet.\\n" .. wrongFile .. "\"",
            "path .. \" is an older tile sheet version.\\n" .. wrongFile .. "\"",
            "path .. \" is a newer tile sheet version.\\n" .. wrongFile .. "\"",
            "path .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"",
          } },
      },
      methods = {
        { name = "Add", summary = "Appends a copy of the tile as tile number Total.",
          signatures = { { params = { { "tile", "TileSheetTile" } }, returns = {} } } },
        { name = "SaveToFile", summary = "Writes the sheet to a tile sheet file; an earlier file is replaced only when the whole sheet was written.",
          signatures = { { params = { { "path", "string" } }, returns = {} } },
          errors = {
            "path .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"",
            "path .. \" couldn't be written.\\nOut of disk space? Invalid permissions?\"",
          } },
      },
    },
    {
      name = "TileSheetTile",
      sample = "TileSheetTile.Create(1, 2, 3, 4)",
      summary = "One tile: a border and an inner colour, and the tile that follows it in animation after Speed units of time.",
      properties = {
        { name = "Border", type = "integer", access = "rw", summary = "The outline colour of a drawn cell." },
        { name = "Inner", type = "integer", access = "rw", summary = "The fill colour of a drawn cell." },
        { name = "Next", type = "integer", access = "rw", summary = "The number of the tile shown after this one; negative values store 0." },
        { name = "Speed", type = "number", access = "rw", summary = "How long a cell shows this tile before it switches to Next." },
      },
      statics = {
        { name = "Create", summary = "A new tile: opaque black, Next 0, Speed 0, unless set by the arguments (a single argument sets nothing).",
          signatures = {
            { params = {}, returns = { "TileSheetTile" } },
            { params = { { "border", "integer" }, { "inner", "integer" } }, returns = { "TileSheetTile" } },
            { params = { { "border", "integer" }, { "inner", "integer" }, { "next", "integer" } }, returns = { "TileSheetTile" } },
            { params = { { "border", "integer" }, { "inner", "integer" }, { "next", "integer" }, { "speed", "number" } },
              returns = { "TileSheetTile" } },
          } },
      },
      methods = {},
    },
    {
      name = "Map",
      sample = "Map.Create(3, 2)",
      summary = "A grid of cells, each the number of a tile and five terrain flags.",
      properties = {
        { name = "Width", type = "integer", access = "r", summary = "The number of columns." },
        { name = "Height", type = "integer", access = "r", summary = "The number of rows." },
        { name = "Version", type = "number", access = "r", summary = "The map file version, 1." },
      },
      statics = {
        { name = "Create", summary = "The map stored in a map file, or a new map of the given size with every cell zero (negative sizes count as 0).",
          signatures = {
            { params = { { "path", "string" } }, returns = { "Map" } },
            { params = { { "width", "integer" }, { "height", "integer" } }, returns = { "Map" } },
          },
          errors = {
            "\"Not a map file.\\n" .. wrongFile .. "\"",
            "\"Older map version.\\n" .. wrongFile .. "\"",
            "\"Newer map version.\\n" .. wrongFile .. "\"",
            "\"Width cannot be zero.\\n" .. wrongFile .. "\"",
            "\"Height cannot be zero.\\n" .. wrongFile .. "\"",
            "\"Invalid map size.\\n" .. wrongFile .. "\"",
            "\"Couldn't allocate map.\\nOut of memory?\"",
            "path .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"",
          } },
      },
      methods = {
        { name = "GetTileAtXY", summary = "The map's own cell at column X, row Y of the point; it stops working once the map is gone.",
          signatures = { { params = { { "point", "Point" } }, returns = { "MapTile" } } },
          errors = { "\"Index is out o' bounds.\\nLogic error?\"" } },
        { name = "SaveToFile", summary = "Writes the map to a map file; an earlier file is replaced only when the whole map was written.",
          signatures = { { params = { { "path", "string" } }, returns = {} } },
          errors = {
            "path .. \" couldn't be opened.\\nInvalid permissions? Stuff like that?\"",
            "path .. \" couldn't be written.\\nOut of disk space? Invalid permissions?\"",
          } },
      },
    },
    {
      name = "MapTile",
      sample = "(function() SampleFiles.map = Map.Create(3, 2) return SampleFiles.map:GetTileAtXY(Point.Create(2, 1)) end)()",
      summary = "One cell of a map: its tile number and terrain flags, which the engine keeps but never reads.",
      properties = {
        { name = "Index", type = "integer", access = "rw", summary = "The number of the cell's tile; negative values store 0." },
        { name = "Impassable", type = "boolean", access = "rw", summary = "Flag bit 0; any value but nil and false sets it." },
        { name = "Water", type = "boolean", access = "rw", summary = "Flag bit 1; any value but nil and false sets it." },
        { name = "Wall", type = "boolean", access = "rw", summary = "Flag bit 2; any value but nil and false sets it." },
        { name = "Floor", type = "boolean", access = "rw", summary = "Flag bit 3; any value but nil and false sets it." },
        { name = "Special", type = "boolean", access = "rw", summary = "Flag bit 4; any value but nil and false sets it." },
      },
      methods = {},
    },
  },
  enumerations = {},
}
