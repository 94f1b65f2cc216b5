-- The browser tests' media gallery: every image of the media fixtures (Content/Lua/Game/List.lua
-- names them) drawn in a cell of its own, and every sound loaded and written back as a WAVE file
-- into Data/Decoded/, so that the page's decoders can be compared with the desktop's.
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end

Core = {}

local list = require("Game.List")
local images = {}
local grey = Graphics.MakeColor(60, 60, 60)

function Core.Initialize()
    local folder = Game.AbsolutePath .. "Data/Media/"
    for index, name in ipairs(list.images) do
        local found, image = pcall(Bitmap.Create, folder .. name)
        if found then
            images[#images + 1] = { image = image, x = ((index - 1) % 8) * 80, y = 20 + math.floor((index - 1) / 8) * 70 }
        else
            Game.Loggy:Write("image " .. name .. " refused: " .. tostring(image) .. "\n")
        end
    end
    for _, name in ipairs(list.sounds) do
        local found, sample = pcall(Sample.Create, folder .. name)
        if found then
            sample:SaveToFile(Game.AbsolutePath .. "Data/Decoded/" .. name .. ".wav")
        else
            Game.Loggy:Write("sound " .. name .. " refused: " .. tostring(sample) .. "\n")
        end
    end
    Game.Loggy:Write("gallery drawn: " .. #images .. " images\n")
end

function Core.Update() end

function Core.Draw(core, target)
    target:Clear(grey)
    for _, cell in ipairs(images) do
        cell.image:BlitTo(target, 0, 0, cell.x, cell.y, cell.image.Width, cell.image.Height)
    end
end
