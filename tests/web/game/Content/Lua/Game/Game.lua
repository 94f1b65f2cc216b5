-- The browser tests' own game: it names every key and left click it gets in the script log, keeps
-- a counter in a state file (S adds one and saves it), and with the argument --fail raises an
-- error two calls deep in its first update, for the traceback.
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end

Core = {}

local path = Game.AbsolutePath .. "Data/Counter.state"
local saved = nil
local failing = false
local white = Graphics.MakeColor(255, 255, 255)
local blue = Graphics.MakeColor(20, 40, 120)

local function Inner(value)
    return value.missing.field
end

local function Outer()
    return Inner({})
end

function Core.Initialize()
    local found, state = pcall(State.Create, path)
    if found then
        saved = state
    else
        saved = State.Create()
        saved.Count = 0
    end
    for index = 1, Game.ArgumentTotal - 1 do
        if Game:Argument(index) == "--fail" then failing = true end
    end
    Game.Loggy:Write("counter " .. saved.Count .. "\n")
end

function Core.Update()
    if failing then Outer() end
    local input = Game.Input
    if input.LastKeyPressed ~= -1 then Game.Loggy:Write("key " .. input.LastKeyPressed .. "\n") end
    if input:MouseButton(MouseButton.Left) == ButtonState.JustPressed then
        local at = input.MouseXY
        Game.Loggy:Write("click " .. at.X .. " " .. at.Y .. "\n")
    end
    if input:KeyState(Key.S) == ButtonState.JustPressed then
        saved.Count = saved.Count + 1
        saved:SaveToFile(path)
        Game.Loggy:Write("saved counter " .. saved.Count .. "\n")
    end
end

function Core.Draw(core, target)
    target:DrawPrimitive(Rectangle.Create(0, 0, 640, 480), PrimitiveMode.Filled, blue)
    Game.Font:Draw(target, FontDrawType.Centered, 320, 236, white, "counter " .. saved.Count)
end
