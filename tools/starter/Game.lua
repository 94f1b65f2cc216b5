-- A new Tovik game. The engine runs this file once, calls Core.Initialize, then Core.Update and
-- Core.Draw on every frame (one frame every 15 ms) until the window is closed, Escape is pressed
-- or the game calls Game:Quit(). Errors end the run: see Logs/Tovik.log and the terminal.

-- Object, stage and screen scripts run in environments made by this function: each gets a table
-- of its own that reads through to the globals (cheaper than copying them for every object).
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end

Core = {}

local square = { x = 310, y = 230, size = 20 }
local steps = { Left = { -3, 0 }, Right = { 3, 0 }, Up = { 0, -3 }, Down = { 0, 3 } }
local defaultKeys = { Left = Key.ArrowLeft, Right = Key.ArrowRight, Up = Key.ArrowUp, Down = Key.ArrowDown }
local controls = nil   -- Game.Controls is loaded only after Core.Initialize returns
local moves, best = 0, 0

function Core.Initialize(core)
    -- The options file is saved at a normal quit: it keeps the best score between runs. Reading
    -- a key the options do not have is an error, hence the pcall on the first run.
    local found, saved = pcall(function() return Game.Options.BestScore end)
    if found then best = saved end
end

-- The named controls of Data/Game/Controls.xml; missing ones get the arrow keys and are saved.
local function SetUpControls()
    controls = {}
    local added = false
    for name, key in pairs(defaultKeys) do
        local found, control = pcall(function() return Game.Controls[name] end)
        if not found then
            Game.Controls[name] = Control.Create(ControlType.Keyboard, key)
            control, added = Game.Controls[name], true
        end
        controls[name] = control
    end
    if added then Game.Controls:SaveToFile(Game.AbsolutePath .. "Data/Game/Controls.xml") end
end

function Core.Update(core)
    if not controls then SetUpControls() end
    for name, step in pairs(steps) do
        local state = controls[name]:State(Game.Input)
        if state == ButtonState.JustPressed then moves = moves + 1 end
        if state == ButtonState.JustPressed or state == ButtonState.Pressed then
            square.x = math.max(0, math.min(640 - square.size, square.x + step[1]))
            square.y = math.max(0, math.min(480 - square.size, square.y + step[2]))
        end
    end
    if moves > best then
        best = moves
        Game.Options.BestScore = best
    end
end

function Core.Draw(core, target)
    local white = Graphics.MakeColor(255, 255, 255)
    target:DrawPrimitive(Rectangle.Create(square.x, square.y, square.size, square.size), PrimitiveMode.Filled,
        Graphics.MakeColor(255, 160, 0))
    Game.Font:Draw(target, FontDrawType.Left, 8, 24, white, "Arrow keys move the square. Escape quits.")
    Game.Font:Draw(target, FontDrawType.Left, 8, 40, white, "Key presses: " .. moves .. "   best: " .. best)
end
