-- The demo game: a small scene that shows the engine is alive.
-- Run with `--quit-after SECONDS` to end by itself (used by `make run` without a display).
-- luacheck: globals Demo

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

-- Shared with the screens: sound effects synthesised at start (a chime of two tones, a short
-- buzz and a low pair), and whether the pause screen has just closed.
Demo = { sounds = {}, resumed = false }

function Core.Initialize(core)
    Demo.sounds.chime = Sample.Create(11025, 11025, 1, SampleWave.Sine, 128, 90, { 660, 990 })
    Demo.sounds.blip = Sample.Create(11025, 1102, 1, SampleWave.Square, 128, 60, { 880 })
    Demo.sounds.pause = Sample.Create(11025, 5512, 1, SampleWave.Triangle, 128, 40, { 330, 220, 330, 220 })
    local screens = Game.AbsolutePath .. "Content/Lua/Screens/"
    Game.Screeny:Register("Title", screens .. "Title.lua")
    Game.Screeny:Register("Pause", screens .. "Pause.lua")
    Game.Screeny:Add("Title")
    for index = 1, Game.ArgumentTotal - 1 do
        if Game:Argument(index) == "--quit-after" and index + 1 < Game.ArgumentTotal then
            quitAfter = tonumber(Game:Argument(index + 1))
        end
    end
    Game.Loggy:Write("Demo started on " .. tostring(Game) .. "\n")
end

-- Input: the controls of "Data/Game/Controls.xml" (loaded after Core.Initialize), a marker
-- moved by them, and the mouse. What happens is written to the Script log.
local controlNames = { "Up", "Down", "Left", "Right", "Jump", "Fire", "StickLeft", "StickRight" }
local controls = nil
local marker = { x = 320, y = 240 }

local function ListControls()
    controls = {}
    for _, name in ipairs(controlNames) do
        local ok, control = pcall(function() return Game.Controls[name] end)
        if ok then
            controls[name] = control
            local kind = control.Type == ControlType.Keyboard and "key" or "joystick"
            Game.Loggy:Write("Control " .. name .. ": " .. kind .. " " .. control.Button .. "\n")
        end
    end
end

-- The state of a named control, or nil; joystick controls only count when a joystick is there.
local function ControlState(name)
    local control = controls[name]
    if not control then return nil end
    if control.Type == ControlType.Joystick and Game.Input.JoystickTotal == 0 then return nil end
    return control:State(Game.Input)
end

local function IsDown(name)
    local state = ControlState(name)
    return state == ButtonState.JustPressed or state == ButtonState.Pressed
end

local function ReactToInput()
    if not controls then ListControls() end
    if IsDown("Left") or IsDown("StickLeft") then marker.x = marker.x - 2 end
    if IsDown("Right") or IsDown("StickRight") then marker.x = marker.x + 2 end
    if IsDown("Up") then marker.y = marker.y - 2 end
    if IsDown("Down") then marker.y = marker.y + 2 end
    if ControlState("Jump") == ButtonState.JustPressed or ControlState("Fire") == ButtonState.JustPressed then
        Demo.sounds.blip:Play(160, 128, 1000)
        Game.Loggy:Write("Jump at " .. marker.x .. ", " .. marker.y .. "\n")
    end
    local pressed = Game.Input.LastKeyPressed
    if pressed ~= -1 then Game.Loggy:Write("Key " .. pressed .. " went down\n") end
    if Game.Input:MouseButton(MouseButton.Left) == ButtonState.JustPressed then
        local at = Game.Input.MouseXY
        marker.x, marker.y = at.X, at.Y
        Game.Loggy:Write("Marker moved to the mouse at " .. tostring(at) .. "\n")
    end
end

function Core.Update(core)
    if Demo.resumed then
        Demo.resumed = false
    elseif not Game.IsPaused then
        ReactToInput()
        if Game.Input:KeyState(Key.P) == ButtonState.JustPressed then Game.Screeny:Add("Pause") end
    end
    frames = frames + 1
    startTime = startTime or Game.CurrentTime
    if quitAfter and Game.CurrentTime - startTime >= quitAfter then
        Game.Loggy:Write("Demo ran " .. frames .. " frames.\n")
        Game:Quit()
    end
end

-- The things drawn every frame, made on the first one.
local scene = nil

function Core.Draw(core, target)
    if not scene then
        local white = Graphics.MakeColor(255, 255, 255)
        -- A sprite whose magenta corners are left out when it is drawn.
        local sprite = Bitmap.Create(48, 48, Graphics.MakeColor(255, 0, 255))
        sprite:DrawPrimitive(Rectangle.Create(6, 6, 35, 35), PrimitiveMode.Filled, Graphics.MakeColor(255, 200, 0))
        sprite:DrawPrimitive(Rectangle.Create(6, 6, 35, 35), PrimitiveMode.Lined, white)
        scene = {
            white = white,
            blue = Graphics.MakeColor(0, 96, 192),
            green = Graphics.MakeColor(0, 200, 80),
            sprite = sprite,
        }
    end

    -- Shapes: a filled and outlined panel at (40, 60), a line, a row of points.
    local panel = Rectangle.Create(40, 60, 159, 99)
    target:DrawPrimitive(panel, PrimitiveMode.Filled, scene.blue)
    target:DrawPrimitive(panel, PrimitiveMode.Lined, scene.white)
    target:DrawPrimitive(Point.Create(240, 60), Point.Create(600, 159), scene.green)
    for x = 240, 600, 8 do
        target:DrawPrimitive(Point.Create(x, 180), scene.white)
    end

    -- Text in the three alignments around the guide line at x = 320.
    local font = Game.Font
    target:DrawPrimitive(Point.Create(320, 210), Point.Create(320, 270), scene.green)
    font:Draw(target, FontDrawType.Left, 320, 220, scene.white, "Left from here")
    font:Draw(target, FontDrawType.Centered, 320, 240, scene.white, "Centered on the line")
    font:Draw(target, FontDrawType.Right, 320, 260, scene.white, "Right up to here")

    -- A translucent sprite gliding over a stripe, then solid drawing again.
    target:DrawPrimitive(Rectangle.Create(40, 320, 559, 47), PrimitiveMode.Filled, scene.green)
    local x = 300 + math.floor(240 * math.sin((Game.CurrentTime or 0) * 1.5))
    Graphics.SetTranslucentBlender(128)
    scene.sprite:DrawTrans(target, x, 320)
    Graphics.SetSolidMode()

    -- The marker the arrow keys and a left click move, and the controls that move it.
    target:DrawPrimitive(Rectangle.Create(marker.x - 4, marker.y - 4, 8, 8), PrimitiveMode.Filled, scene.white)
    local line = 380
    font:Draw(target, FontDrawType.Left, 40, line, scene.white, "Controls (Data/Game/Controls.xml):")
    for _, name in ipairs(controlNames) do
        local control = controls and controls[name]
        if control then
            line = line + 10
            local kind = control.Type == ControlType.Keyboard and "key" or "joystick"
            font:Draw(target, FontDrawType.Left, 56, line, scene.white, name .. ": " .. kind .. " " .. control.Button)
        end
    end
    font:Draw(target, FontDrawType.Right, 600, 380, scene.white, "Mouse at " .. tostring(Game.Input.MouseXY))
end

-- The options menu: F2 opens a dialog whose choices are kept in the options file
-- (Data/Game/Options.state, written when the game ends normally).
local OptionsMenu = {}

function OptionsMenu.Open()
    local white, blue = Graphics.MakeColor(255, 255, 255), Graphics.MakeColor(0, 64, 128)
    local builder = DialogBuilder.Create()
    -- The builder keeps a copy: everything is set before the element is added.
    local function Add(type, x, y, width, height, text, key, selected, onClick)
        local element = Dialog.Create(type)
        element.X, element.Y, element.Width, element.Height = x, y, width, height
        if text then element.Text = text end
        if key then element.Key = key end
        element.Selected = selected
        if onClick then element.OnClick = onClick end
        builder:Add(element)
    end
    Add(DialogType.Box, 170, 150, 300, 150)
    Add(DialogType.CenterLabel, 170, 160, 300, 10, "Options")
    Add(DialogType.Check, 190, 190, 14, 14, nil, Key.A, Game.Options.EnableAdditiveBlending)
    Add(DialogType.LeftLabel, 212, 193, 200, 10, "&Additive blending")
    Add(DialogType.Check, 190, 215, 14, 14, nil, Key.T, Game.Options.EnableTranslucentBlending)
    Add(DialogType.LeftLabel, 212, 218, 200, 10, "&Translucent blending")
    local menu = nil
    local function Save()
        Game.Options.EnableAdditiveBlending = menu[2].Selected
        Game.Options.EnableTranslucentBlending = menu[4].Selected
        Game.Loggy:Write("Options saved: additive " .. tostring(menu[2].Selected) .. ", translucent " ..
            tostring(menu[4].Selected) .. "\n")
        return DialogReturn.Close
    end
    Add(DialogType.Button, 200, 260, 100, 24, "&OK", Key.O, nil, Save)
    Add(DialogType.Button, 340, 260, 100, 24, "&Cancel", Key.C)
    menu = builder:Compile()
    menu:SetColors(white, blue)
    menu.ForegroundColor, menu.BackgroundColor = white, blue
    menu:SetFont(Game.Font)
    Game.Loggy:Write("Options menu open\n")
    Game.Loggy:Write("Options menu closed by element " .. menu:Popup() .. "\n")
    Game.Input:ClearKeyBuffer()
end

local UpdateScene = Core.Update
function Core.Update(core)
    UpdateScene(core)
    if Game.Input:KeyState(Key.F2) == ButtonState.JustPressed then OptionsMenu.Open() end
end
-- The garden stage (Content/Lua/Stage/Garden.lua) adds itself to Core.Update and Core.Draw.
require("Stage.Garden")
