-- The fuzzer's engine: values of every kind, the calls made with them and the counts.
-- Everything random comes from one seeded generator of our own, so a seed replays the same
-- sequence of calls (the number of calls in a run depends on the time it is given).
local Fuzz = {}

local api                 -- the generated API list
local classes = {}        -- name -> class entry of the list
local classList = {}      -- the class entries in list order
local enumerationValues = {} -- every enumeration value
local counts = {}         -- class name -> { calls, ok, errors }
local trace = false
local total, depth = 0, 0

-- Park and Miller's minimal standard generator; every product stays exact in a double.
local state = 1
local function Next()
    state = (state * 16807) % 2147483647
    return state
end
local function Chance(p) return Next() < p * 2147483647 end
local function Int(low, high) return low + Next() % (high - low + 1) end
local function Pick(list) return list[Next() % #list + 1] end

-- Objects the fuzzer holds, by class; a bounded pool where new values push out random old ones,
-- so owners get dropped and collected while their parts stay in the pool.
local pool = {}           -- class name -> list of boxes
local anyPool = {}        -- boxes of every class
local POOL_SIZE, ANY_SIZE = 12, 80

local function ClassOf(value)
    if type(value) ~= "userdata" then return nil end
    local meta = debug.getmetatable(value)
    return type(meta) == "table" and rawget(meta, "__name") or nil
end

local function Keep(value)
    local name = ClassOf(value)
    if not name then return end
    local list = pool[name]
    if not list then
        list = {}
        pool[name] = list
    end
    if #list < POOL_SIZE then list[#list + 1] = value else list[Int(1, #list)] = value end
    if #anyPool < ANY_SIZE then anyPool[#anyPool + 1] = value else anyPool[Int(1, #anyPool)] = value end
end
Fuzz.Keep = Keep

-- Values ------------------------------------------------------------------------------------

local numbers = {
    0, 1, -1, 2, 3, 7, 8, 15, 16, 100, 255, 256, -255, 0.5, -0.5, 1.5, 1e-300, -1e-300, 65535, 65536,
    1e6, -1e6, 1e9, -1e9, 2 ^ 31 - 1, 2 ^ 31, -2 ^ 31, -2 ^ 31 - 1, 2 ^ 32, 2 ^ 53, -2 ^ 53, 2 ^ 63,
    -2 ^ 63, 2 ^ 64, 1e308, -1e308, 1 / 0, -1 / 0, 0 / 0, -(0 / 0),
}
local strings = {
    "", "a", "Up", "Jump", "Blank", "Walker", "Poke", "deeper", "Panel", "Field", "Tint", "Sample", "%s", "%n%n%n%n",
    "%s%s%s%s%s%s%s%s%s%s", "%d%x%p%c", "a\0b", "\0", "\0\0\0%s", "\255\254\253", "caf\195\169",
    "..", ".", "/", "*", "*.*", "[", "?", "~", "../../../../../../../../../../tmp", "Logs",
    "Scratch/", "Scratch/a.state", "Scratch/b.xml", "Scratch/c.map", "Scratch/d.sheet", "Scratch/e.wav",
    "Scratch/\0hidden", "Data/Game/Options.state", "Content/Fonts/Font.pcx", "Content/Fonts/Missing.pcx",
    "Content/Fonts/Face.ttf", "Content/Fonts/Cut.ttf",
    "Content/Lua/Game/Game.lua", "nil", "true", "0", "-1", "1e999", "0x10", " 12 ",
}
local longString = string.rep("%s\0x", 1400)

local fixtures = {}       -- script paths of the fixture folder, set in Start
local Value               -- forward: a random value, maybe of a described type
local Mischief            -- forward: something that frees or changes engine objects

local function RandomNumber()
    local r = Next() % 10
    if r < 4 then return Pick(numbers) end
    if r < 7 then return Int(-40, 40) end
    if r < 8 then return Int(-5000, 5000) end
    if r < 9 and #enumerationValues > 0 then return Pick(enumerationValues) end
    return (Next() - 1073741824) / Int(1, 1000)
end

local function RandomString()
    local r = Next() % 12
    if r < 6 then return Pick(strings) end
    if r < 8 then return Pick(fixtures) end
    if r < 9 then
        local class = Pick(classList)
        return class.name
    end
    if r < 10 then
        local bytes = {}
        for i = 1, Int(0, 24) do bytes[i] = string.char(Int(0, 255)) end
        return table.concat(bytes)
    end
    if r < 11 and Chance(0.1) then return longString end
    return Pick(strings) .. Pick(strings)
end

local function RandomFunction()
    local r = Next() % 6
    if r == 0 then return function() return Value() end end
    if r == 1 then return function() error("fuzz: a failing callback") end end
    if r == 2 then
        -- Recursion through callbacks: the engine calls back into the fuzzer, which calls it.
        return function(...)
            Fuzz.Step()
            return Value()
        end
    end
    if r == 3 then return function() Mischief() return Value() end end
    if r == 4 then return function() return Value(), Value(), Value() end end
    return print
end

-- A table whose metamethods run mischief while the engine reads it.
local function EvilTable()
    local t = {}
    local meta = {
        __index = function(_, key)
            Mischief()
            if Chance(0.1) then error("fuzz: __index fails") end
            return Value()
        end,
        __newindex = function() Mischief() end,
        __tostring = function() Mischief() return Chance(0.5) and RandomString() or Value() end,
        __eq = function() Mischief() return Chance(0.5) end,
        __len = function() Mischief() return RandomNumber() end,
        __call = function() Mischief() return Value() end,
        __concat = function() Mischief() return RandomString() end,
        __lt = function() Mischief() return true end,
        __le = function() Mischief() return false end,
        __unm = function() Mischief() return Value() end,
        __add = function() Mischief() return Value() end,
    }
    return setmetatable(t, meta)
end

local function RandomTable()
    local r = Next() % 7
    if r == 0 then return {} end
    if r == 1 then
        local t = {}
        for i = 1, Int(1, 6) do t[i] = RandomNumber() end
        return t
    end
    if r == 2 then
        local t = {}
        for _ = 1, Int(1, 5) do t[RandomString()] = Value() end
        return t
    end
    if r == 3 then
        local t = {}
        t.self, t[1] = t, t
        return t
    end
    if r == 4 then return EvilTable() end
    if r == 5 then
        local t = {}
        for i = 1, Int(1, 4) do t[i] = Value() end
        return t
    end
    return setmetatable({}, { __index = function() return {} end })
end

-- A userdata whose finalizer frees engine objects whenever a collection runs.
local function Finalizer()
    local proxy = newproxy(true)
    -- Not once the run is over: the Lua state is being closed then, and Lua never finalizes a
    -- userdata made while it closes, so engine objects made then would be left for the system.
    getmetatable(proxy).__gc = function() if not Fuzz.finished then pcall(Mischief) end end
    return proxy
end

local function Live(name)
    local list = pool[name]
    if list and #list > 0 then return Pick(list) end
    return nil
end

-- Boxes whose metatable the debug library changed, with their own: they get it back after the
-- outermost call (and are held until then), so the fuzzer's own uses of Game and its logs work
-- and no box is collected without its class's collector.
local redressed = {}

local function Redress(box, meta)
    if redressed[box] == nil then redressed[box] = debug.getmetatable(box) or false end
    debug.setmetatable(box, meta)
end

local function Restore()
    -- The list is swapped first: a finalizer run by a collection in here may re-dress more.
    local list = redressed
    redressed = {}
    for box, meta in pairs(list) do debug.setmetatable(box, meta or nil) end
end

-- A box dressed in another class's clothes, or in none.
local function Redressed()
    if #anyPool == 0 then return nil end
    local box = Pick(anyPool)
    local other = Pick(anyPool)
    local r = Next() % 4
    if r == 0 then
        Redress(box, debug.getmetatable(other))
    elseif r == 1 then
        Redress(box, EvilTable())
    elseif r == 2 then
        local meta = debug.getmetatable(box)
        if type(meta) == "table" and rawget(meta, "__name") then
            -- A copy of its own metatable: the same functions, another table.
            local copy = {}
            for k, v in pairs(meta) do copy[k] = v end
            Redress(box, copy)
        end
    else
        Redress(other, debug.getmetatable(box))
    end
    return box
end

local function AnyValue()
    local r = Next() % 20
    if r == 0 then return nil end
    if r == 1 then return Chance(0.5) end
    if r <= 5 then return RandomNumber() end
    if r <= 8 then return RandomString() end
    if r <= 10 then return RandomTable() end
    if r == 11 then return RandomFunction() end
    if r <= 15 and #anyPool > 0 then return Pick(anyPool) end
    if r == 16 then return Finalizer() end
    if r == 17 then return coroutine.create(function() end) end
    -- Only inside a call, whose end gives every box back its own metatable: a fixture script's
    -- callback asks for values outside one too (from the engine's frame, or a collector once the
    -- run is over), and a box re-dressed there would stay so.
    if r == 18 and depth > 0 and not Fuzz.finished and Chance(0.2) then return Redressed() end
    if r == 19 then
        local class = Pick(classList)
        return Live(class.name) or _G[class.name]
    end
    return Pick(numbers)
end

local enumerationsByName = {}

-- A value of a described type (often) or of any kind.
function Value(typeName)
    if typeName and Chance(0.7) then
        local optional = typeName:match("%?$")
        typeName = typeName:gsub("%?$", "")
        local choices = {}
        for alternative in (typeName .. "|"):gmatch("([^|]*)|") do choices[#choices + 1] = alternative end
        local name = Pick(choices)
        if optional and Chance(0.2) then return nil end
        if name == "integer" then return Chance(0.7) and Int(-3, 40) or RandomNumber() end
        if name == "number" then return Chance(0.6) and Int(0, 30) / 4 or RandomNumber() end
        if name == "string" then return RandomString() end
        if name == "boolean" then return Chance(0.5) end
        if name == "table" then return RandomTable() end
        if name == "function" then return RandomFunction() end
        if name == "nil" then return nil end
        if enumerationsByName[name] then return Pick(enumerationsByName[name]) end
        if classes[name] then
            local live = Live(name)
            if live ~= nil then return live end
        end
    end
    return AnyValue()
end

-- Coroutines: a call made inside one, which may be left suspended before it returns; a few
-- suspended ones are kept, resumed later from anywhere, or dropped and collected while what
-- they made lives on.
local suspended = {}
local SUSPENDED_SIZE = 8

local function InCoroutine(fn)
    local pause = Chance(0.5)
    local co = coroutine.create(function()
        local results = { fn() }
        if pause then coroutine.yield(unpack(results)) end
        return unpack(results)
    end)
    local results = { coroutine.resume(co) }
    if coroutine.status(co) == "suspended" then
        if #suspended < SUSPENDED_SIZE then suspended[#suspended + 1] = co
        else suspended[Int(1, #suspended)] = co end
    end
    return unpack(results)
end

local function ResumeOne()
    if #suspended == 0 then return end
    local index = Int(1, #suspended)
    local co = suspended[index]
    table.remove(suspended, index)
    local results = { coroutine.resume(co) }
    for i = 2, #results do Fuzz.Keep(results[i]) end
end

-- Mischief: frees, removes or re-dresses engine objects in the middle of a call.
function Mischief()
    -- Once the run is over the Lua state closes, and its finalizers are chosen before they run:
    -- a box re-dressed or made then would not be collected.
    if Fuzz.finished then return end
    local r = Next() % 10
    if r == 8 then
        ResumeOne()
    elseif r == 9 then
        -- Drops the suspended coroutines: what they made stays in the pool.
        suspended = {}
        collectgarbage("collect")
    elseif r == 0 then
        collectgarbage("collect")
    elseif r == 1 then
        -- Drops a few held objects (owners included) and collects them.
        for _ = 1, 4 do
            if #anyPool > 0 then table.remove(anyPool, Int(1, #anyPool)) end
            local class = Pick(classList)
            local list = pool[class.name]
            if list and #list > 0 then table.remove(list, Int(1, #list)) end
        end
        collectgarbage("collect")
    elseif r == 2 then
        local object = Live("GameObject")
        if object then pcall(object.Remove, object) end
    elseif r == 3 then
        Fuzz.Step()
    elseif r == 4 then
        collectgarbage("step", Int(1, 200))
    elseif r == 5 then
        if depth < 3 then Redressed() end
    elseif r == 6 then
        local state = Live("State")
        if state then pcall(function() state[RandomString()] = Value() end) end
    else
        -- Drops every stage and map the fuzzer holds.
        pool.Stage, pool.Map, pool.State = {}, {}, {}
        collectgarbage("collect")
    end
end

-- Calls ----------------------------------------------------------------------------------------

-- Methods that wait for a person (modal dialogs) or end the run: called only on something that
-- is not a live object, which the engine must refuse before it starts.
local refusedOnLive = { Quit = true, DoDialog = true, Popup = true, Alert = true }

local function Arguments(signatures)
    local signature = signatures and #signatures > 0 and Pick(signatures) or {}
    local args, n = {}, #signature
    local r = Next() % 10
    if r == 0 then n = 0 elseif r == 1 then n = n + Int(1, 3) elseif r == 2 and n > 0 then n = n - 1 end
    for i = 1, n do
        args[i] = Value(signature[i])
    end
    return args, n
end

local function Count(name, ok)
    local count = counts[name]
    if not count then
        count = { calls = 0, ok = 0, errors = 0 }
        counts[name] = count
    end
    count.calls = count.calls + 1
    if ok then count.ok = count.ok + 1 else count.errors = count.errors + 1 end
end

local function Describe(what, class, member)
    return string.format("#%d depth %d %s %s.%s", total, depth, what, class.name, member or "")
end

-- The run loads its fixtures and the game's files again and again: a save is given a scratch name
-- instead, so that a fixture overwritten with a bitmap cannot end the run as a broken script.
local function SparedFromSaves(member, args, n)
    if member ~= "SaveToFile" then return end
    for i = 1, n do
        if type(args[i]) == "string" and args[i]:find("Content/", 1, true) then args[i] = "Scratch/saved" end
    end
end

-- One call: a class, one of its members and the values to use.
local function Call()
    local class = Pick(classList)
    local kinds = {}
    if #class.statics > 0 then kinds[#kinds + 1] = "static" end
    if #class.methods > 0 then kinds[#kinds + 1] = "method" end
    if #class.properties > 0 then kinds[#kinds + 1] = "get" kinds[#kinds + 1] = "set" end
    if class.indexed then kinds[#kinds + 1] = "index" kinds[#kinds + 1] = "newindex" end
    kinds[#kinds + 1] = "meta"
    local kind = Pick(kinds)
    local classTable = _G[class.name]
    local self = Live(class.name)
    if self == nil or Chance(0.1) then self = Value(class.name) end

    local fn, member
    if kind == "static" then
        local static = Pick(class.statics)
        member = static.name
        local args, n = Arguments(static.signatures)
        fn = function() return classTable[member](unpack(args, 1, n)) end
    elseif kind == "method" then
        local method = Pick(class.methods)
        member = method.name
        if refusedOnLive[member] and ClassOf(self) == class.name then self = Pick(numbers) end
        local args, n = Arguments(method.signatures)
        SparedFromSaves(member, args, n)
        local target = self
        if Chance(0.3) then
            -- The method taken from a live object, called on something else.
            local live = Live(class.name)
            if live ~= nil and not refusedOnLive[member] then
                fn = function() return live[member](target, unpack(args, 1, n)) end
            elseif live ~= nil then
                fn = function() return live[member](Pick(numbers), unpack(args, 1, n)) end
            end
        end
        fn = fn or function() return target[member](target, unpack(args, 1, n)) end
    elseif kind == "get" then
        local property = Pick(class.properties)
        member = property.name
        fn = function() return self[member] end
    elseif kind == "set" then
        local property = Pick(class.properties)
        member = property.name
        local value = Value(property.type)
        fn = function() self[member] = value end
    elseif kind == "index" then
        member = Chance(0.6) and RandomString() or Value()
        fn = function() return self[member] end
    elseif kind == "newindex" then
        member = Chance(0.6) and RandomString() or Value()
        local value = Value(class.indexed.type)
        if Chance(0.3) then
            -- A table node with a table inside, and one of itself.
            value = { a = 1, b = { c = 2 } }
            if Chance(0.5) then value.b = value end
        end
        fn = function() self[member] = value end
    else
        local r = Next() % 6
        local other = Value(class.name)
        member = Pick({ "tostring", "==", "call", "concat", "len", "gc" })
        if member == "tostring" then
            fn = function() return tostring(self) end
        elseif member == "==" then
            fn = function() return self == other end
        elseif member == "call" then
            fn = function() return self(Value(), Value()) end
        elseif member == "concat" then
            fn = function() return self .. "" end
        elseif member == "len" then
            fn = function() return #self end
        else
            -- A box's own collector called by hand, then the box used again.
            fn = function()
                local meta = debug.getmetatable(self)
                local gc = type(meta) == "table" and rawget(meta, "__gc")
                if gc and r == 0 then gc(self) end
                return tostring(self)
            end
        end
    end

    total = total + 1
    if trace then
        -- Without tostring on the member: its metamethods would change what the run does.
        Game.Loggy:Write(Describe(kind, class, type(member) == "string" and member or type(member)) .. "\n")
    end
    depth = depth + 1
    local results
    if Chance(0.15) then results = { InCoroutine(fn) } else results = { pcall(fn) } end
    depth = depth - 1
    if depth == 0 then Restore() end
    Count(class.name, results[1])
    for i = 2, #results do Keep(results[i]) end
    if not results[1] and type(results[2]) == "string" and results[2]:find("stack overflow", 1, true) then
        Fuzz.overflows = (Fuzz.overflows or 0) + 1
    end
    if not results[1] and type(results[2]) ~= "string" then
        -- A script error always carries a message; anything else is worth a look.
        Fuzz.oddErrors = (Fuzz.oddErrors or 0) + 1
    end
end

function Fuzz.Step()
    if depth >= 6 or Fuzz.finished then return end
    Call()
end

function Fuzz.Value(typeName) return Value(typeName) end
function Fuzz.Chance(p) return Chance(p) end
function Fuzz.Int(low, high) return Int(low, high) end
function Fuzz.Depth() return depth end

-- Runs the fixture scripts' callbacks: a step now and then, errors only inside a fuzzer call
-- (where a pcall catches them; the engine also calls scripts from its own frame loop).
function Fuzz.Callback()
    if depth > 0 and depth < 6 then
        if Chance(0.3) then Fuzz.Step() end
        if Chance(0.05) then error("fuzz: a failing script") end
    elseif depth == 0 then
        pcall(Fuzz.Step)
    end
end

function Fuzz.Start(list, seed, traceCalls)
    api = list
    trace = traceCalls
    state = seed % 2147483646 + 1
    for _, class in ipairs(api.classes) do
        classes[class.name] = class
        classList[#classList + 1] = class
        counts[class.name] = { calls = 0, ok = 0, errors = 0 }
    end
    for _, enumeration in ipairs(api.enumerations) do
        local values = {}
        for _, name in ipairs(enumeration.values) do
            local value = _G[enumeration.name] and _G[enumeration.name][name]
            if value ~= nil then
                values[#values + 1] = value
                enumerationValues[#enumerationValues + 1] = value
            end
        end
        if #values > 0 then enumerationsByName[enumeration.name] = values end
    end
    local folder = Game.AbsolutePath .. "Content/Lua/Fixtures/"
    fixtures = { folder .. "Field.lua", folder .. "Walker.lua", folder .. "Panel.lua", folder .. "Tint.lua",
                 folder .. "Missing.lua", folder .. "Broken.lua", "Content/Fonts/Font.pcx" }
    SampleFiles = { font = Game.AbsolutePath .. "Content/Fonts/Font.pcx", stage = folder .. "Field.lua",
                    shader = folder .. "Tint.lua" }
    Game:RegisterObject(folder .. "Walker.lua", "Walker")
    Game.Screeny:Register("Panel", folder .. "Panel.lua")
    -- Instances to start from: every class's sample, where it has one.
    for _, class in ipairs(classList) do
        if class.sample then
            for copy = 1, 4 do
                local chunk = loadstring("return " .. class.sample)
                local ok, value
                if copy == 4 then
                    -- One made inside a coroutine that is dropped at once.
                    ok, value = coroutine.resume(coroutine.create(chunk))
                else
                    ok, value = pcall(chunk)
                end
                if ok then Keep(value) end
            end
        end
    end
end

function Fuzz.Finish()
    Fuzz.finished = true
    Restore()
    collectgarbage("collect")
    Restore()
    local log = Game.Loggy
    local ok, errors = 0, 0
    log:Write(string.format("\nFuzz summary: %d calls\n", total))
    local names = {}
    for name in pairs(counts) do names[#names + 1] = name end
    table.sort(names)
    for _, name in ipairs(names) do
        local count = counts[name]
        ok, errors = ok + count.ok, errors + count.errors
        log:Write(string.format("  %-14s %8d calls %8d ok %8d errors\n", name, count.calls, count.ok, count.errors))
    end
    log:Write(string.format("Fuzz totals: %d ok, %d errors (%d of them stack overflows), %d odd errors\n", ok, errors,
        Fuzz.overflows or 0, Fuzz.oddErrors or 0))
    log:Write("Fuzz finished\n")
end

return Fuzz
