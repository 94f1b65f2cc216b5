-- A square steered with the arrow keys at a speed scaled by the elapsed time, leaving a trail;
-- S freezes it, and the game ends 100 frames later. Every frame's time and position go to the
-- script log, so a run depends on both the keys and the clock.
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

local x, y = 200.0, 200.0
local frame = 0
local frozenAt = nil
local trail = {}
local held = { [Key.ArrowRight] = { 1, 0 }, [Key.ArrowLeft] = { -1, 0 }, [Key.ArrowDown] = { 0, 1 }, [Key.ArrowUp] = { 0, -1 } }

local function down(code)
    local state = Game.Input:KeyState(code)
    return state == ButtonState.Pressed or state == ButtonState.JustPressed
end

function Core.Initialize()
    Game.Loggy:Write("started\n")
end

function Core.Update()
    frame = frame + 1
    if frozenAt then
        if frame - frozenAt >= 100 then Game:Quit() end
        return
    end
    local step = 150 * Game.ElapsedTime
    for code, direction in pairs(held) do
        if down(code) then
            x = x + direction[1] * step
            y = y + direction[2] * step
        end
    end
    if frame % 4 == 0 then trail[#trail + 1] = { math.floor(x), math.floor(y) } end
    if Game.Input:KeyState(Key.S) == ButtonState.JustPressed then
        frozenAt = frame
        Game.Loggy:Write("frozen\n")
    end
    Game.Loggy:Write(string.format("%d %.9f %.9f %.6f %.6f\n", frame, Game.CurrentTime, Game.ElapsedTime, x, y))
end

function Core.Draw(_, buffer)
    buffer:Clear(Graphics.MakeColor(20, 20, 60))
    for index, point in ipairs(trail) do
        local shade = (index * 7) % 200 + 55
        buffer:DrawPrimitive(Rectangle.Create(point[1], point[2], 3, 3), PrimitiveMode.Filled,
            Graphics.MakeColor(shade, 80, 255 - shade))
    end
    buffer:DrawPrimitive(Rectangle.Create(math.floor(x), math.floor(y), 12, 12), PrimitiveMode.Filled,
        Graphics.MakeColor(255, 220, 0))
    Game.Font:Draw(buffer, FontDrawType.Left, 8, 460, Graphics.MakeColor(255, 255, 255),
        string.format("frame %d  x %.2f  y %.2f", frozenAt or frame, x, y))
end
