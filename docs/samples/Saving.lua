-- Saving data: a state file of the game's own, the options and the controls.
local Saving = {}

local folder = Game.AbsolutePath .. "Data/Game/"

-- A state file with one table node. State.Create(path) fails when the file is missing or
-- damaged: start from an empty state then.
function Saving.LoadProgress()
    local found, progress = pcall(State.Create, folder .. "Progress.state")
    if not found then
        progress = State.Create()
        progress.Garden = { Level = 1, Name = "Front lawn" } -- booleans, numbers, strings
    end
    return progress
end

-- progress.Garden is an STable, a view of the node inside progress: writing through it changes
-- the State. SaveToFile replaces the file only once the whole new file is written.
function Saving.SaveProgress(progress, level, name)
    progress.Garden.Level = level
    progress.Garden.Name = name
    progress:SaveToFile(folder .. "Progress.state")
end

-- The options are loaded before Core.Initialize and saved by the engine when the game ends
-- normally. Reading a key they do not have is an error, hence a default.
function Saving.Option(name, default)
    local found, value = pcall(function() return Game.Options[name] end)
    if found then return value end
    Game.Options[name] = default
    return default
end

-- Game.Controls exists from the first Core.Update on. A control stored under a new name is a
-- copy; SaveToFile writes the whole set back.
function Saving.AddControl(name, key)
    local found = pcall(function() return Game.Controls[name] end)
    if not found then
        Game.Controls[name] = Control.Create(ControlType.Keyboard, key)
        Game.Controls:SaveToFile(folder .. "Controls.xml")
    end
end

return Saving
