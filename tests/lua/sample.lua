-- Samples: creation errors, the silent driver, methods only as keys, and emptied boxes.
local tone = "Sample.Create(8000, 100, 1, SampleWave.Sine, 128, 100, {440})"
return {
    { name = "missing file", code = "Sample.Create('Nowhere/none.wav')", error = "file couldn't be found or something" },
    { name = "no table", code = "Sample.Create(8000, 100, 1, SampleWave.Sine, 128, 100)", error = "expected argument #7 to be a table!" },
    { name = "table not last read", code = "Sample.Create(8000, 100, 1, 1, 128, 100, 5, {440})", error = "expected argument #7 to be a table!" },
    { name = "non-number frequency", code = "Sample.Create(8000, 100, 1, 1, 128, 100, {'x'})", error = "bad argument #-1 to 'Create' (number expected, got string)" },
    { name = "unknown wave", code = "Sample.Create(8000, 100, 1, 3, 128, 100, {440})", error = "invalid enumeration value" },
    { name = "unknown wave with no segment computed", code = "return type(Sample.Create(8000, 100, 0, 3, 128, 100, {440}))", expect = "userdata" },
    { name = "zero rate", code = "Sample.Create(0, 100, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nInvalid rate?" },
    { name = "negative rate", code = "Sample.Create(-8000, 100, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nInvalid rate?" },
    { name = "rate the library would wrap", code = "Sample.Create(524288, 100, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nInvalid rate?" },
    { name = "zero length", code = "Sample.Create(8000, 0, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nInvalid length?" },
    { name = "negative length", code = "Sample.Create(8000, -1, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nInvalid length?" },
    { name = "huge length", code = "Sample.Create(8000, 2^40, 1, 1, 128, 100, {440})", error = "Couldn't allocate sample.\nOut of memory?" },
    { name = "negative duration stays inside the buffer", code = "return type(Sample.Create(8000, 1000, -1, 1, 128, 100, {440, 880, 1}))", expect = "userdata" },
    { name = "play on the silent driver", code = "return " .. tone .. ":Play(255, 128, 1000)", expect = 0 },
    { name = "play clamps what it hands on", code = "local s = " .. tone .. " s:Play(100000, -5, 2^31 - 1, true) s:Adjust(-1, 900, -7, false) s:Stop() return true", expect = true },
    -- The frequency, argument 4 (3 after the sample in a method call), is checked first.
    { name = "play with only the volume", code = "return " .. tone .. ":Play(255)", error = "bad argument #3 to 'Play' (number expected, got no value)" },
    { name = "methods only", code = "return " .. tone .. ".Volume", error = "Volume is an invalid index" },
    { name = "no new keys", code = tone .. ".Volume = 1", error = "attempt to index a userdata value" },
    { name = "emptied box", code = "local s = " .. tone .. " getmetatable(s).__gc(s) s:Stop()", error = "at position 1 in stack: expected valid Sample, got null" },
    { name = "wrong receiver", code = "local s = " .. tone .. " s.Stop(Point.Create())", error = "bad argument #1 to 'Stop' (Sample expected, got userdata)" },
}
