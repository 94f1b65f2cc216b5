-- An object for the API fuzzer: every handler calls back into the API through the fuzzer.
-- luacheck: globals Walker Fuzz
Walker = {}

function Walker.Initialize(self, box, extra)
    self.Box = box
    Fuzz.Keep(box)
    self.Location = Fuzz.Chance(0.8) and Point.Create(Fuzz.Int(-2, 8), Fuzz.Int(-2, 8)) or Fuzz.Value()
    self.Width, self.Height = Fuzz.Value("integer"), Fuzz.Value("integer")
    self.DrawOrder, self.Team = Fuzz.Value("DrawOrder"), Fuzz.Value("integer")
    self.YSortValue, self.AlwaysDraw = Fuzz.Value("number"), Fuzz.Value("boolean")
    Fuzz.Callback()
end

function Walker.Update(self, elapsed)
    if Fuzz.Chance(0.2) then self.Location = Fuzz.Value("Point") end
    if Fuzz.Chance(0.05) then self.Box:Remove() end
    if Fuzz.Chance(0.02) then
        -- No collection while it is that deep: Lua 5.1 drops a finalizer whose call fails at its
        -- C call limit, and the object would then never be freed.
        collectgarbage("stop")
        local ok, problem = pcall(self.Box.Objector.Broadcast, self.Box.Objector, "Poke", "deeper")
        collectgarbage("restart")
        if not ok then error(problem, 0) end
    end
    Fuzz.Callback()
end

function Walker.Draw(self, target, camera)
    Fuzz.Keep(target)
    Fuzz.Callback()
end

function Walker.Destroy(self)
    Fuzz.Callback()
end

function Walker.OnPoke(self, argument)
    -- Recursion without a bound of ours: the engine must stop it with a script error.
    if argument == "deeper" and Fuzz.Depth() > 0 then return self.Box.Objector:Broadcast("Poke", "deeper") end
    Fuzz.Callback()
    return Fuzz.Value()
end
