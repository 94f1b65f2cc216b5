-- Boxes that outlive their engine object: every use is the error
-- "at position 1 in stack: expected valid CLASS, got null", which pcall can catch.
local Stale = {}

-- A view (STable) does not keep its State alive.
function Stale.ViewOfACollectedState()
    local state = State.Create()
    state.Scores = { Best = 10 }
    local view = state.Scores
    state = nil -- luacheck: ignore 311 (the last reference goes)
    collectgarbage()
    return pcall(function() return view.Best end)
    --> false, "...: at position 1 in stack: expected valid STable, got null"
end

-- A stage's map goes with the stage; its cells go with the map.
function Stale.CellOfACollectedStage(stagePath)
    local stage = Stage.Create(State.Create(), stagePath)
    local cell = stage.Map:GetTileAtXY(Point.Create(0, 0))
    stage = nil -- luacheck: ignore 311
    collectgarbage()
    return pcall(function() return cell.Index end)
    --> false, "...: at position 1 in stack: expected valid MapTile, got null"
end

return Stale
