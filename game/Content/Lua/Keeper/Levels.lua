-- The levels: every .lua file in Content/Levels, in the order of their names, found with a
-- directory search. A level file returns a table:
--   Name  the level's name, shown on the screen
--   Rows  the garden, one string per row, all of the same length, at least 3 x 3:
--         # wall   ~ water   . grass   * a flower on grass   G the gardener's start
--         c a crawler (a beetle that walks along its row)
--         h a hunter (a beetle that walks up and down its column and chases the gardener
--           for a while after each flower he picks)
local Levels = {}

-- Checks a level table; errors name the file and what is wrong with it.
local function Check(level, path)
    if type(level) ~= "table" or type(level.Name) ~= "string" or type(level.Rows) ~= "table" then
        error(path .. ": a level returns a table with a Name and Rows", 0)
    end
    local width, gardeners = #(level.Rows[1] or ""), 0
    if #level.Rows < 3 or width < 3 then error(path .. ": a level is at least 3 x 3 cells", 0) end
    for number, row in ipairs(level.Rows) do
        if #row ~= width then error(path .. ": row " .. number .. " is not " .. width .. " cells long", 0) end
        local bad = row:find("[^#~%.%*Gch]")
        if bad then error(path .. ": unknown cell '" .. row:sub(bad, bad) .. "' in row " .. number, 0) end
        local _, count = row:gsub("G", "")
        gardeners = gardeners + count
    end
    if gardeners ~= 1 then error(path .. ": a level has one gardener (G), not " .. gardeners, 0) end
end

function Levels.Find()
    local folder = Game.AbsolutePath .. "Content/Levels/"
    local search = ForEach.Create(folder .. "*.lua")
    search.IgnoredDirectories = true
    search.IgnoredHidden = true
    local paths = search:Search() -- full paths: the pattern's folder is kept
    table.sort(paths)
    local levels = {}
    for _, path in ipairs(paths) do
        local level = dofile(path)
        Check(level, path)
        levels[#levels + 1] = level
    end
    if #levels == 0 then error("No levels in " .. folder, 0) end
    return levels
end

return Levels
