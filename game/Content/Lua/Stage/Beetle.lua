-- A beetle: crawls along its row and turns back at walls and water.
-- luacheck: globals Beetle Garden
Beetle = {}

local red = Graphics.MakeColor(200, 40, 30)

function Beetle.Initialize(self, box, number)
    self.Box = box
    self.Location = Point.Create(2 + number * 2, 1 + number * 3)
    self.step = number % 2 == 0 and 1 or -1
    self.rest = number * 4
    self.shape = Rectangle.Create(0, 0, Garden.tile - 5, Garden.tile - 5)
end

function Beetle.Update(self)
    self.rest = self.rest - 1
    if self.rest > 0 then return end
    self.rest = 10
    local x, y = self.Location.X + self.step, self.Location.Y
    local cell = self.Box.Stage.Map:GetTileAtXY(Point.Create(x, y))
    if cell.Wall or cell.Water then
        self.step = -self.step
    else
        self.Location = Point.Create(x, y)
    end
end

function Beetle.Draw(self, target, camera)
    self.shape.X = Garden.origin.X + (self.Location.X - camera.X) * Garden.tile + 2
    self.shape.Y = Garden.origin.Y + (self.Location.Y - camera.Y) * Garden.tile + 2
    target:DrawPrimitive(self.shape, PrimitiveMode.Filled, red)
end
