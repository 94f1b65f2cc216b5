-- A walker that steps right while the right arrow is held; for the test runner's own tests.
-- luacheck: globals Walker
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
-- Walker.dialog, when a test sets it, runs in the next frame and its answer is kept.
Walker = { x = 0, time = 0, updates = 0, draws = 0, explode = false }

function Core.Initialize()
    Walker.x = 10
end

function Core.Update()
    Walker.updates = Walker.updates + 1
    Walker.time = Walker.time + Game.ElapsedTime
    if Game.Input:KeyState(Key.ArrowRight) == ButtonState.Pressed then Walker.x = Walker.x + 1 end
    if Walker.explode then error("the walker exploded") end
    if Walker.dialog then
        local open = Walker.dialog
        Walker.dialog = nil
        Walker.answer = open()
    end
end

function Core.Draw(_, buffer)
    Walker.draws = Walker.draws + 1
    buffer:Clear(Graphics.MakeColor(0, 0, 40))
    -- Walker.mark, when a test sets it: { at = Point, colour = {r, g, b} }, one pixel drawn.
    if Walker.mark then
        buffer:DrawPrimitive(Walker.mark.at, Graphics.MakeColor(unpack(Walker.mark.colour)))
    end
end
