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
    ReactToInput()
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

-- The garden stage (Content/Lua/Stage/Garden.lua) adds itself to Core.Update and Core.Draw.
require("Stage.Garden")
