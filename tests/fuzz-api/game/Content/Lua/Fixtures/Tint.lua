-- A shader for the API fuzzer: keeps the cells it is given and calls back into the API.
-- luacheck: globals Shade Fuzz SampleFiles
function Shade(cell)
    SampleFiles.cell = cell
    Fuzz.Keep(cell)
    if Fuzz.Chance(0.3) then cell.Inner = Fuzz.Value("integer") end
    if Fuzz.Chance(0.1) then Fuzz.Callback() end
end
