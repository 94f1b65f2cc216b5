-- A replay from the game's start; a broken file is refused before any frame runs.
describe("a replay", function()
    it("reports a broken file with its name", function()
        expect(function() Replay.Run("broken.rec") end).to_fail("broken%.rec is truncated: it ends in frame 3 of 6")
    end)
    it("steps right on the frames the key was held and ends with Escape", function()
        local start = Walker.x
        expect(Replay.Run("walk.rec")).to_be(6)
        expect(Walker.x - start).to_be(2)
        expect(Game.CurrentTime).to_be_near(0.2, 1e-9)
        expect(Game.ElapsedTime).to_be_near(0.02, 1e-9)
    end)
end)
