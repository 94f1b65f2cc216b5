-- The gardener: walks one cell at a time while a control named Up, Down, Left or Right is held,
-- never onto a wall or into the pond. Drawn last, over the beetles.
-- luacheck: globals Gardener Garden
Gardener = {}

local steps = { { "Up", 0, -1 }, { "Down", 0, 1 }, { "Left", -1, 0 }, { "Right", 1, 0 } }
local yellow = Graphics.MakeColor(250, 220, 40)

-- Whether the named control is held; a control the controls file lacks never is.
local function Held(name)
    local found, control = pcall(function() return Game.Controls[name] end)
    if not found then return false end
    local state = control:State(Game.Input)
    return state == ButtonState.JustPressed or state == ButtonState.Pressed
end

function Gardener.Initialize(self, box, at)
    self.Box = box
    self.Location = Point.Create(at.X, at.Y)
    self.DrawOrder = DrawOrder.Last
    self.rest = 0
    self.shape = Rectangle.Create(0, 0, Garden.tile - 3, Garden.tile - 3)
end

function Gardener.Update(self)
    self.rest = self.rest - 1
    if self.rest > 0 then return end
    local map = self.Box.Stage.Map
    for _, step in ipairs(steps) do
        if Held(step[1]) then
            local x, y = self.Location.X + step[2], self.Location.Y + step[3]
            local cell = map:GetTileAtXY(Point.Create(x, y))
            if not cell.Wall and not cell.Water then self.Location = Point.Create(x, y) end
            self.rest = 6
            return
        end
    end
end

function Gardener.Draw(self, target, camera)
    self.shape.X = Garden.origin.X + (self.Location.X - camera.X) * Garden.tile + 1
    self.shape.Y = Garden.origin.Y + (self.Location.Y - camera.Y) * Garden.tile + 1
    target:DrawPrimitive(self.shape, PrimitiveMode.Filled, yellow)
end
