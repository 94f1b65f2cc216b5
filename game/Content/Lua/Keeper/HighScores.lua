-- The high score table, kept in a state file beside the options: Data/Game/HighScores.state.
-- It holds one table node, Scores, with Score1 .. Score5 (best first) and Level1 .. Level5, the
-- name of the level each game ended on.
local HighScores = { size = 5 }

local path = Game.AbsolutePath .. "Data/Game/HighScores.state"
local saved = nil -- the State read from the file, or a new one

function HighScores.Load()
    local found, state = pcall(State.Create, path)
    if found then
        Game.Loggy:Write("High scores loaded from " .. path .. "\n")
    else
        -- No file on the first run (or a damaged one: it is replaced at the next save).
        Game.Loggy:Write("No high scores yet (" .. tostring(state):gsub("\n", " ") .. ")\n")
        state = State.Create()
        state.Scores = {}
    end
    saved = state
end

-- The table as a list of { score = number, level = string }, best first.
function HighScores.List()
    -- saved.Scores is an STable, a view of the node inside the State; ToTable copies its children
    -- into a plain Lua table.
    local scores = State.ToTable(saved.Scores)
    local list = {}
    for rank = 1, HighScores.size do
        local score = scores["Score" .. rank]
        if not score then break end
        list[rank] = { score = score, level = scores["Level" .. rank] or "?" }
    end
    return list
end

-- Enters a finished game; returns its rank, or nil when it did not make the table. The file is
-- written at once: SaveToFile replaces it only once the whole new file is written.
function HighScores.Add(score, level)
    local list = HighScores.List()
    local rank = #list + 1
    while rank > 1 and list[rank - 1].score < score do rank = rank - 1 end
    if rank > HighScores.size then return nil end
    table.insert(list, rank, { score = score, level = level })
    local scores = saved.Scores
    for place = 1, math.min(#list, HighScores.size) do
        scores["Score" .. place] = list[place].score -- writes through the view into the State
        scores["Level" .. place] = list[place].level
    end
    saved:SaveToFile(path)
    Game.Loggy:Write("High score " .. score .. " saved at rank " .. rank .. "\n")
    return rank
end

return HighScores
