-- Two ways to write Utilities.DuplicateGlobalTable, the function the engine calls for a new
-- environment each time it runs an object, stage, screen or shader script.

Utilities = {}

-- A copy of the globals: each environment is a table as large as _G, filled entry by entry, and
-- a global the game defines later is not seen by environments made before.
function Utilities.DuplicateGlobalTable()
    local copy = {}
    for key, value in pairs(_G) do
        copy[key] = value
    end
    return copy
end

-- An empty table that reads through to the globals: cheap to make whatever the size of _G, and
-- later globals are seen. What a script assigns at its top level stays in its own environment.
function Utilities.DuplicateGlobalTable()
    return setmetatable({}, { __index = _G })
end
