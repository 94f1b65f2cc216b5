-- The gardener, the player: walks one cell at a time while a control named Up, Down, Left or
-- Right is held, never onto a wall or into water. A control missing from Data/Game/Controls.xml
-- is added with an arrow key.
-- luacheck: globals Gardener Keeper
Gardener = {}

local steps = {
    { name = "Up", dx = 0, dy = -1, key = Key.ArrowUp },
    { name = "Down", dx = 0, dy = 1, key = Key.ArrowDown },
    { name = "Left", dx = -1, dy = 0, key = Key.ArrowLeft },
    { name = "Right", dx = 1, dy = 0, key = Key.ArrowRight },
}
local yellow, brown = Graphics.MakeColor(250, 220, 40), Graphics.MakeColor(120, 70, 20)

-- The named control, added to the set when it is missing (Game.Controls[name] errors then).
local function NamedControl(step)
    local found, control = pcall(function() return Game.Controls[step.name] end)
    if found then return control end
    Game.Controls[step.name] = Control.Create(ControlType.Keyboard, step.key) -- stores a copy
    return Game.Controls[step.name]
end

function Gardener.Initialize(self, box, at)
    self.Box = box -- the engine's GameObject: valid until this object is destroyed
    self.start = at
    self.Location = Point.Create(at.X, at.Y) -- mirrored by the engine after every call
    self.DrawOrder = DrawOrder.Last
    self.rest = 0
    self.controls = {}
    for index, step in ipairs(steps) do self.controls[index] = NamedControl(step) end
    self.shape = Rectangle.Create(0, 0, Keeper.tile - 7, Keeper.tile - 7)
end

local function Passable(map, x, y)
    if x < 0 or y < 0 or x >= map.Width or y >= map.Height then return false end
    local cell = map:GetTileAtXY(Point.Create(x, y))
    return not cell.Wall and not cell.Water
end

function Gardener.Update(self)
    self.rest = self.rest - 1
    if self.rest > 0 then return end
    local input = Game.Input
    for index, step in ipairs(steps) do
        local state = self.controls[index]:State(input)
        if state == ButtonState.JustPressed or state == ButtonState.Pressed then
            local x, y = self.Location.X + step.dx, self.Location.Y + step.dy
            if Passable(self.Box.Stage.Map, x, y) then self.Location = Point.Create(x, y) end
            self.rest = 7 -- a step every 7 passes (about 0.1 s) while the control is held
            return
        end
    end
end

-- Broadcast by the game after a bite: back to the start.
function Gardener.OnScatter(self)
    self.Location = Point.Create(self.start.X, self.start.Y)
    self.rest = 20
end

-- camera is the stage's camera rectangle, in cells.
function Gardener.Draw(self, target, camera)
    local tile = Keeper.tile
    self.shape.X = Keeper.origin.X + (self.Location.X - camera.X) * tile + 3
    self.shape.Y = Keeper.origin.Y + (self.Location.Y - camera.Y) * tile + 3
    target:DrawPrimitive(self.shape, PrimitiveMode.Filled, yellow)
    target:DrawPrimitive(self.shape, PrimitiveMode.Lined, brown)
end
