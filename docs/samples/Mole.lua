-- An object script, Content/Lua/Objects/Mole.lua: registered with
--   Game:RegisterObject(Game.AbsolutePath .. "Content/Lua/Objects/Mole.lua", "Mole")
-- and made with stage.Objector:Add("Mole", Point.Create(4, 2)). The file runs in a new
-- environment for every mole and defines the table named like the file.
-- luacheck: globals Mole
Mole = {}

local brown = Graphics.MakeColor(110, 70, 40)

-- box is the engine's GameObject for this mole; at is the extra argument given to Add.
function Mole.Initialize(self, box, at)
    self.Box = box
    -- Fields the engine reads back after every call into the object:
    self.Location = Point.Create(at.X, at.Y) -- in the units the game chooses (the demo: cells)
    self.Width, self.Height = 1, 1           -- for GetObjectAtXY and the camera test
    self.DrawOrder = DrawOrder.Normal        -- First, Normal or Last; then by Location.Y
    self.Team, self.TeamRank = 3, 0          -- for BroadcastToTeam
    self.shape = Rectangle.Create(0, 0, 15, 15) -- made once, moved every frame
    self.hidden = false
end

-- Every pass of the stage's update (no arguments: time is Game.ElapsedTime).
function Mole.Update(self)
    if self.hidden then return end
    if math.random() < 0.01 then self.Location = self.Location + Point.Create(1, 0) end
end

-- camera is the stage's camera rectangle; only objects overlapping it are drawn.
function Mole.Draw(self, target, camera)
    if self.hidden then return end
    self.shape.X = (self.Location.X - camera.X) * 16
    self.shape.Y = (self.Location.Y - camera.Y) * 16
    target:DrawPrimitive(self.shape, PrimitiveMode.Filled, brown)
end

-- Called by stage.Objector:Broadcast("Hide", seconds) or BroadcastToTeam("Hide", seconds, 3).
function Mole.OnHide(self, seconds)
    self.hidden = seconds > 0
end

-- The object leaves the stage: box:Remove() takes it out of the list at once, and it is
-- destroyed at the start of the next update pass. After that self.Box is a stale box.
function Mole.OnCaught(self)
    self.Box:Remove()
end

function Mole.Destroy(self)
    Game.Loggy:Write("A mole left the garden at " .. tostring(self.Location) .. "\n")
end
