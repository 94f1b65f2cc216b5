-- The test functions a game's test files use: describe, it and expect. Loaded by tovik-test
-- into each test file's engine before the file runs; returns the function that runs one file.
local getinfo = debug.getinfo
local print, tostring, type, pairs, xpcall, pcall, error = print, tostring, type, pairs, xpcall, pcall, error
local format, find, concat, abs = string.format, string.find, table.concat, math.abs

local results = { passed = 0, failed = 0 }
local names = {}
local testSource, testName -- "@" .. the file's name as shown, and that name

local function show(value)
    if type(value) == "string" then return format("%q", value) end
    return tostring(value)
end

-- The line of the test file the failure came from (the innermost one on the stack).
local function testLine()
    for level = 2, 250 do
        local info = getinfo(level, "Sl")
        if not info then break end
        if info.source == testSource and info.currentline and info.currentline > 0 then return info.currentline end
    end
    return nil
end

local function capture(message)
    return { message = tostring(message), line = testLine() }
end

local function report(name, failure)
    results.failed = results.failed + 1
    local where = testName .. (failure.line and (":" .. failure.line) or "")
    print(format("FAIL %s: %s", where, name))
    print("     " .. failure.message)
end

function describe(name, body)
    names[#names + 1] = tostring(name)
    local ok, failure = xpcall(body, capture)
    if not ok then report(concat(names, " ") .. " (outside any test)", failure) end
    names[#names] = nil
end

function it(name, body)
    names[#names + 1] = tostring(name)
    local full = concat(names, " ")
    names[#names] = nil
    local ok, failure = xpcall(body, capture)
    if ok then
        results.passed = results.passed + 1
    else
        report(full, failure)
    end
end

-- Where two values first differ ("" for the values themselves), or nil when they are equal.
local function difference(expected, actual, path, seen)
    if type(expected) ~= "table" or type(actual) ~= "table" then
        if expected == actual then return nil end
        return path, expected, actual
    end
    if expected == actual or (seen[expected] and seen[expected] == actual) then return nil end
    seen[expected] = actual
    for key, value in pairs(expected) do
        local where, e, a = difference(value, actual[key], path .. "[" .. show(key) .. "]", seen)
        if where then return where, e, a end
    end
    for key, value in pairs(actual) do
        if expected[key] == nil then return path .. "[" .. show(key) .. "]", nil, value end
    end
    return nil
end

function expect(actual)
    local checks = {}
    function checks.to_be(expected)
        if actual ~= expected then error(format("expected %s, got %s", show(expected), show(actual)), 2) end
    end
    function checks.to_equal(expected)
        local where, e, a = difference(expected, actual, "", {})
        if where then
            error(format("expected %s, got %s%s", show(e), show(a), where ~= "" and (" at " .. where) or ""), 2)
        end
    end
    function checks.to_be_near(expected, tolerance)
        tolerance = tolerance or 1e-9
        if type(actual) ~= "number" or abs(actual - expected) > tolerance then
            error(format("expected %s within %s, got %s", show(expected), show(tolerance), show(actual)), 2)
        end
    end
    function checks.to_match(pattern)
        if type(actual) ~= "string" or not find(actual, pattern) then
            error(format("expected a string matching %s, got %s", show(pattern), show(actual)), 2)
        end
    end
    function checks.to_fail(pattern)
        if type(actual) ~= "function" then error("to_fail needs a function, got " .. show(actual), 2) end
        local ok, message = pcall(actual)
        if ok then error("expected an error, got none", 2) end
        if pattern and not find(tostring(message), pattern) then
            error(format("expected an error matching %s, got %s", show(pattern), show(tostring(message))), 2)
        end
    end
    return checks
end

-- Runs a loaded test file; returns the passed and failed counts of this file.
return function(chunk, name)
    testSource, testName = "@" .. name, name
    local ok, failure = xpcall(chunk, capture)
    if not ok then report("(the file itself)", failure) end
    return results.passed, results.failed
end
