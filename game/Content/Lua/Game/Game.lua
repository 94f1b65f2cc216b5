-- The demo game: a small scene that shows the engine is alive.
-- Run with `--quit-after SECONDS` to end by itself (used by `make run` without a display).

Tovik = {}
Utilities = {}

-- A new environment for object, stage, screen and shader scripts: a copy of the globals.
function Utilities.DuplicateGlobalTable()
    local copy = {}
    for key, value in pairs(_G) do
        copy[key] = value
    end
    return copy
end

Core = {}

local quitAfter = nil
local startTime = nil
local frames = 0

function Core.Initialize(core)
    for index = 1, Game.ArgumentTotal - 1 do
        if Game:Argument(index) == "--quit-after" and index + 1 < Game.ArgumentTotal then
            quitAfter = tonumber(Game:Argument(index + 1))
        end
    end
    Game.Loggy:Write("Demo started on " .. tostring(Game) .. "\n")
end

function Core.Update(core)
    frames = frames + 1
    startTime = startTime or Game.CurrentTime
    if quitAfter and Game.CurrentTime - startTime >= quitAfter then
        Game.Loggy:Write("Demo ran " .. frames .. " frames.\n")
        Game:Quit()
    end
end

function Core.Draw(core, target)
end
