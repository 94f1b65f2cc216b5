-- A screen for the API fuzzer: its handlers call back into the API, and it goes by itself.
-- The engine calls screens from its own frame loop, so nothing here may fail outside a call
-- the fuzzer makes (Fuzz.Callback only fails inside one).
-- luacheck: globals Panel Fuzz
Panel = { IsPopup = Fuzz.Chance(0.5) }

function Panel:Initialize()
    Fuzz.Callback()
end

function Panel:HandleInput(input)
    Fuzz.Keep(input)
    Fuzz.Callback()
end

function Panel:Update(covered, top)
    Fuzz.Keep(self.Remove)
    if Fuzz.Chance(0.2) then self.Remove() end
    Fuzz.Callback()
end

function Panel:Draw(target)
    Fuzz.Keep(target)
    Fuzz.Callback()
end

function Panel:Destroy()
    Fuzz.Callback()
end
