-- The script API fuzzer: for a bounded time, calls every method, static and property of every
-- class in the API list (generated from docs/api/*.lua into Api.lua next to this file) with
-- random values of every Lua type, each call under pcall. The engine must answer everything
-- with script errors; the run then writes its counts to the Script log and quits normally.
--
--   tovik --seed N --seconds S [--trace]   (or the environment variables FUZZ_SEED, FUZZ_SECONDS)
--
-- --trace writes every call to standard error before it is made, to find the call that hangs
-- or crashes for a seed.
-- luacheck: globals Fuzz SampleFiles

Tovik = {}
Utilities = {}

function Utilities.DuplicateGlobalTable()
    local copy = {}
    for key, value in pairs(_G) do
        copy[key] = value
    end
    return copy
end

Core = {}

local here = Game.AbsolutePath .. "Content/Lua/Game/"
Fuzz = dofile(here .. "Fuzz.lua")

local deadline = nil
local finished = false

local function Option(name, variable, default)
    for index = 1, Game.ArgumentTotal - 1 do
        if Game:Argument(index) == name then
            if index + 1 < Game.ArgumentTotal then return Game:Argument(index + 1) end
            return "1"
        end
    end
    return os.getenv(variable) or default
end

function Core.Initialize(core)
    local seed = tonumber(Option("--seed", "FUZZ_SEED", "1")) or 1
    local seconds = tonumber(Option("--seconds", "FUZZ_SECONDS", "20")) or 20
    Fuzz.Start(dofile(here .. "Api.lua"), seed, Option("--trace", "FUZZ_TRACE", nil) ~= nil)
    deadline = os.time() + seconds
    Game.Loggy:Write(string.format("Fuzzing the script API with seed %d for %d seconds\n", seed, seconds))
end

-- Calls for about a tenth of a second a frame, so that screens, stages and the frame's own
-- drawing get their turns too.
local function Batch()
    local stop = os.clock() + 0.1
    repeat
        for _ = 1, 20 do Fuzz.Step() end
    until os.clock() >= stop
end

function Core.Update(core)
    if finished then return end
    if os.time() >= deadline then
        finished = true
        Fuzz.Finish()
        Game:Quit()
        return
    end
    Batch()
end

function Core.Draw(core, target)
    if finished then return end
    -- The frame's own buffer joins the values, and stays there after its frame.
    Fuzz.Keep(target)
    for _ = 1, 20 do Fuzz.Step() end
end
