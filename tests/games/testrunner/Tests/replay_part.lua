-- Part of a recording, then quiet frames that go on from its clock.
describe("part of a replay", function()
    it("runs the frames asked for", function()
        local start = Walker.x
        expect(Replay.Run("walk.rec", 3)).to_be(3)
        expect(Walker.x - start).to_be(1)
        expect(Game.CurrentTime).to_be_near(0.14, 1e-9)
    end)
    it("is followed by frames whose clock goes on from the recording's", function()
        expect(Frames.Run(2)).to_be(2)
        expect(Game.CurrentTime).to_be_near(0.17, 1e-9)
        expect(Game.ElapsedTime).to_be_near(0.015, 1e-9)
    end)
end)
