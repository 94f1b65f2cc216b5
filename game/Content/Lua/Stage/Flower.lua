-- A flower to pick. It does nothing itself: the game removes it when the gardener steps on it.
-- All flowers draw the same sprite, made once and kept in Keeper.
-- luacheck: globals Flower Keeper
Flower = {}

-- A 17 x 17 sprite: magenta (255, 0, 255) is left out when a bitmap is drawn with Draw.
local function MakeSprite()
    local sprite = Bitmap.Create(17, 17, Graphics.MakeColor(255, 0, 255))
    local petal, heart = Graphics.MakeColor(240, 120, 190), Graphics.MakeColor(255, 230, 60)
    sprite:DrawPrimitive(Rectangle.Create(6, 0, 4, 16), PrimitiveMode.Filled, petal)
    sprite:DrawPrimitive(Rectangle.Create(0, 6, 16, 4), PrimitiveMode.Filled, petal)
    sprite:DrawPrimitive(Rectangle.Create(3, 3, 10, 10), PrimitiveMode.Filled, petal)
    sprite:DrawPrimitive(Rectangle.Create(6, 6, 4, 4), PrimitiveMode.Filled, heart)
    return sprite
end

function Flower.Initialize(self, box, at)
    self.Box = box
    self.Location = at
    self.DrawOrder = DrawOrder.First -- under the beetles and the gardener
    Keeper.flowerSprite = Keeper.flowerSprite or MakeSprite()
end

function Flower.Draw(self, target, camera)
    local tile = Keeper.tile
    Keeper.flowerSprite:Draw(target, Keeper.origin.X + (self.Location.X - camera.X) * tile + 3,
        Keeper.origin.Y + (self.Location.Y - camera.Y) * tile + 3)
end
