-- Garden Keeper, the demo game. Walk the gardener (arrow keys, or the controls named Up, Down,
-- Left and Right in Data/Game/Controls.xml) over the garden and pick every flower before the
-- beetles catch you. Three beetle bites and the game is over; clear every level to win.
--
-- Keys: Enter starts, P pauses, F2 opens the options, Escape quits.
-- Run with `--quit-after SECONDS` to end by itself (used by `make run` without a display).
--
-- The game is split into modules found with require (Content/Lua/Keeper/*.lua) and scripts
-- the engine runs in environments of their own (Content/Lua/Screens and Content/Lua/Stage).
-- luacheck: globals Keeper

-- The engine keeps object and screen environments in Tovik and makes them with
-- Utilities.DuplicateGlobalTable. A table that reads through to the globals is much cheaper
-- than a copy of them, and every global the game defines later is seen from every script.
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end

-- What the screens, the stage and its objects share with this file.
Keeper = {
    folder = Game.AbsolutePath .. "Content/Lua/",
    resumed = false, -- set by the pause screen so that the key that closes it does not reopen it
}

-- The game's modules: require("Keeper.Sounds") finds Content/Lua/Keeper/Sounds.lua.
local Sounds = require("Keeper.Sounds")
local HighScores = require("Keeper.HighScores")
Keeper.Sounds, Keeper.HighScores = Sounds, HighScores -- before Play, which uses them
local Levels = require("Keeper.Levels")
local Options = require("Keeper.Options")
local Play = require("Keeper.Play")
Keeper.Play = Play

Core = {}

local quitAfter, startTime = nil, nil

function Core.Initialize(core)
    Sounds.Make()
    HighScores.Load()
    Keeper.levels = Levels.Find()
    Game.Loggy:Write("Found " .. #Keeper.levels .. " levels\n")

    -- The object scripts of the stage, under the names the level files use.
    for _, name in ipairs({ "Gardener", "Beetle", "Flower" }) do
        Game:RegisterObject(Keeper.folder .. "Stage/" .. name .. ".lua", name)
    end
    Game.Screeny:Register("Title", Keeper.folder .. "Screens/Title.lua")
    Game.Screeny:Register("Pause", Keeper.folder .. "Screens/Pause.lua")
    Game.Screeny:Add("Title")

    for index = 1, Game.ArgumentTotal - 2 do
        if Game:Argument(index) == "--quit-after" then quitAfter = tonumber(Game:Argument(index + 1)) end
    end
    Game.Loggy:Write("Demo started on " .. tostring(Game) .. "\n")
end

function Core.Update(core)
    -- Game.ElapsedTime is the time since the last frame; passes come every 15 ms.
    startTime = startTime or Game.CurrentTime
    if quitAfter and Game.CurrentTime - startTime >= quitAfter then
        Game.Loggy:Write("Demo ran " .. string.format("%.1f", Game.CurrentTime - startTime) .. " seconds\n")
        Game:Quit()
    end
    if Keeper.resumed then
        Keeper.resumed = false
        return
    end
    if Game.IsPaused then return end

    local input = Game.Input
    if input:KeyState(Key.F2) == ButtonState.JustPressed then
        Options.Open() -- runs the dialog until it closes: the frame loop waits meanwhile
    elseif Play.IsRunning() then
        if input:KeyState(Key.P) == ButtonState.JustPressed then
            Game.Screeny:Add("Pause")
        else
            Play.Update(Game.ElapsedTime)
        end
    end
end

-- Screens are drawn before Core.Draw, so the game is drawn over them: nothing is drawn while the
-- title screen is up, and the pause banner sits where the game leaves room for it.
function Core.Draw(core, target)
    if Play.IsRunning() then Play.Draw(target) end
end
