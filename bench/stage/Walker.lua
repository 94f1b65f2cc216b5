-- A game object that walks along its row and bounces at the edges of a 40-cell-wide field.
Walker = {}

function Walker.Initialize(self, box, number)
    self.Location = Point.Create(number % 40, math.floor(number / 40) % 30)
    self.Step = number % 2 == 0 and 1 or -1
    self.Shape = Rectangle.Create(0, 0, 15, 15)
    self.Colour = Graphics.MakeColor(number % 256, 128, 255 - number % 256)
end

function Walker.Update(self)
    local location = self.Location
    local x = location.X + self.Step
    if x < 0 or x >= 40 then
        self.Step = -self.Step
        x = location.X + self.Step
    end
    location.X = x
end

function Walker.Draw(self, target, camera)
    local location, shape = self.Location, self.Shape
    shape.X = (location.X - camera.X) * 16
    shape.Y = (location.Y - camera.Y) * 16
    target:DrawPrimitive(shape, PrimitiveMode.Filled, self.Colour)
end
