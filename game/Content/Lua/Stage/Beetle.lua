-- A beetle, the enemy. Crawlers (team Keeper.CRAWLERS) walk along their row, hunters
-- (Keeper.HUNTERS) up and down their column; both turn back at walls and water. The game tells
-- them things by broadcasting: Alarm (to the hunters only) sends them after the gardener for a
-- few steps, Scatter (to everybody) sends them home.
-- luacheck: globals Beetle Keeper
Beetle = {}

local looks = {
    [Keeper.CRAWLERS] = { body = Graphics.MakeColor(200, 40, 30), head = Graphics.MakeColor(60, 10, 10) },
    [Keeper.HUNTERS] = { body = Graphics.MakeColor(150, 60, 200), head = Graphics.MakeColor(40, 10, 60) },
}

-- spawn: { at = Point, team = number }, the extra argument of Objector:Add.
function Beetle.Initialize(self, box, spawn)
    self.Box = box
    self.start = spawn.at
    self.Location = Point.Create(spawn.at.X, spawn.at.Y)
    self.Team = spawn.team -- read by the engine: BroadcastToTeam picks objects by it
    if spawn.team == Keeper.CRAWLERS then self.dx, self.dy = -1, 0 else self.dx, self.dy = 0, -1 end
    self.rest = 12
    self.chase = 0
    self.look = looks[spawn.team]
    self.body = Rectangle.Create(0, 0, Keeper.tile - 9, Keeper.tile - 9)
    self.head = Rectangle.Create(0, 0, 5, 5)
end

local function Passable(map, x, y)
    if x < 0 or y < 0 or x >= map.Width or y >= map.Height then return false end
    local cell = map:GetTileAtXY(Point.Create(x, y))
    return not cell.Wall and not cell.Water
end

-- One step towards the target: across first, then along; a blocked beetle waits.
local function StepTowards(self, map)
    local x, y = self.Location.X, self.Location.Y
    local tx, ty = self.target.X, self.target.Y
    local sx = tx > x and 1 or (tx < x and -1 or 0)
    local sy = ty > y and 1 or (ty < y and -1 or 0)
    if sx ~= 0 and Passable(map, x + sx, y) then
        self.Location = Point.Create(x + sx, y)
    elseif sy ~= 0 and Passable(map, x, y + sy) then
        self.Location = Point.Create(x, y + sy)
    end
end

function Beetle.Update(self)
    self.rest = self.rest - 1
    if self.rest > 0 then return end
    local map = self.Box.Stage.Map
    if self.chase > 0 then
        self.chase = self.chase - 1
        self.rest = 9
        StepTowards(self, map)
        return
    end
    self.rest = 12
    local x, y = self.Location.X + self.dx, self.Location.Y + self.dy
    if Passable(map, x, y) then
        self.Location = Point.Create(x, y)
    else
        self.dx, self.dy = -self.dx, -self.dy
    end
end

function Beetle.OnAlarm(self, at)
    self.target = Point.Create(at.X, at.Y)
    self.chase = 8
end

function Beetle.OnScatter(self)
    self.Location = Point.Create(self.start.X, self.start.Y)
    self.chase = 0
    self.rest = 40
end

function Beetle.Draw(self, target, camera)
    local tile = Keeper.tile
    local x = Keeper.origin.X + (self.Location.X - camera.X) * tile
    local y = Keeper.origin.Y + (self.Location.Y - camera.Y) * tile
    self.body.X, self.body.Y = x + 4, y + 5
    target:DrawPrimitive(self.body, PrimitiveMode.Filled, self.look.body)
    -- The head points the way the beetle walks.
    self.head.X = x + 9 + self.dx * 8
    self.head.Y = y + 10 + self.dy * 8
    target:DrawPrimitive(self.head, PrimitiveMode.Filled, self.look.head)
end
