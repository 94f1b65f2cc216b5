-- The browser tests' own game: it names every key and left click it gets in the script log, keeps
-- a counter in a state file (S adds one and saves it), and with the argument --fail raises an
-- error two calls deep in its first update, for the traceback. A short tone (T, or at start with
-- --tone) is for the sound checks; the controls Fire (joystick button 0) and StickRight (joystick
-- 0 right) are named in the log when they go down. D runs a dialog with the buttons Yes
-- (element 2, key Y) and No (element 3, key N), M the same as a popup, L an alert Yes or No.
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end

Core = {}

local path = Game.AbsolutePath .. "Data/Counter.state"
local saved = nil
local failing = false
local tone = nil
local white = Graphics.MakeColor(255, 255, 255)
local blue = Graphics.MakeColor(20, 40, 120)

local function Inner(value)
    return value.missing.field
end

local function Outer()
    return Inner({})
end

local function YesNo()
    local builder = DialogBuilder.Create()
    local function Add(type, x, y, width, height, text, key)
        local element = Dialog.Create(type)
        element.X, element.Y, element.Width, element.Height = x, y, width, height
        if text then element.Text = text end
        if key then element.Key = key end
        builder:Add(element)
    end
    Add(DialogType.Box, 170, 150, 300, 175)
    Add(DialogType.CenterLabel, 170, 160, 300, 10, "Sure?")
    Add(DialogType.Button, 200, 285, 100, 24, "&Yes", Key.Y)
    Add(DialogType.Button, 340, 285, 100, 24, "&No", Key.N)
    local dialog = builder:Compile()
    dialog:SetColors(white, blue)
    dialog:SetFont(Game.Font)
    return dialog
end

local dialogKeys = {
    [Key.D] = function(dialog) return "dialog", dialog:DoDialog() end,
    [Key.M] = function(dialog) return "popup", dialog:Popup() end,
    [Key.L] = function(dialog) return "alert", dialog:Alert("Sure?", "Yes", "No", Key.Y, Key.N) end,
}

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
    -- 0.1 s (2205 samples at 22050 a second) of 440 Hz, 8-bit: centred on 128, 100 either side.
    tone = Sample.Create(22050, 2205, 1, SampleWave.Sine, 128, 100, { 440 })
    for index = 1, Game.ArgumentTotal - 1 do
        if Game:Argument(index) == "--tone" then
            Game.Loggy:Write("tone voice " .. tone:Play(255, 128, 1000, false) .. "\n")
        end
    end
    Game.Loggy:Write("joysticks " .. Game.Input.JoystickTotal .. "\n")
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
    if input:KeyState(Key.T) == ButtonState.JustPressed then
        Game.Loggy:Write("tone voice " .. tone:Play(255, 128, 1000, false) .. "\n")
    end
    for _, name in ipairs(input.JoystickTotal > 0 and { "Fire", "StickRight" } or {}) do
        if Game.Controls[name]:State(input) == ButtonState.JustPressed then Game.Loggy:Write(name .. " down\n") end
    end
    for code, run in pairs(dialogKeys) do
        if input:KeyState(code) == ButtonState.JustPressed then
            Game.Loggy:Write("dialog open\n")
            local kind, result = run(YesNo())
            Game.Loggy:Write(kind .. " " .. result .. "\n")
            input:ClearKeyBuffer()
        end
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
