-- The garden: a small stage in the right half of the demo screen. A meadow walled in stone with a
-- rippling pond (animated tiles), evening light from a shader, a gardener walked cell by cell with
-- the Up, Down, Left and Right controls, and beetles that crawl to and fro. Loaded at the end of
-- Game.lua; it adds itself to Core.Update and Core.Draw.
-- luacheck: globals Garden

-- Shared with the scripts of the stage and its objects, whose environments copy the globals.
Garden = {
    folder = Game.AbsolutePath .. "Content/Lua/Stage/",
    origin = Point.Create(456, 196), -- the screen pixel of the view's top-left corner
    tile = 8,                        -- pixels per cell
}

local stage = nil
local update, draw = Core.Update, Core.Draw

function Core.Update(core)
    update(core)
    -- Made at the first pass: the controls its gardener walks by are loaded after Initialize.
    if not stage then
        Game:RegisterObject(Garden.folder .. "Gardener.lua", "Gardener")
        Game:RegisterObject(Garden.folder .. "Beetle.lua", "Beetle")
        stage = Stage.Create(State.Create(), Garden.folder .. "Meadow.lua")
    end
    if not Game.IsPaused then stage:Update(Game.ElapsedTime) end
end

function Core.Draw(core, target)
    draw(core, target)
    if stage then stage:Draw(target, Garden.origin) end
end
