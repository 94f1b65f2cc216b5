-- A test that saves over the game's own data file and runs frames after the game quit.
describe("a test's files", function()
    it("saves a state file over the game's own", function()
        local records = State.Create()
        records.Best = 12
        records:SaveToFile(Game.AbsolutePath .. "Data/Records.txt")
        expect(State.Create(Game.AbsolutePath .. "Data/Records.txt").Best).to_be(12)
    end)
end)

describe("frames after the game quit", function()
    it("run none", function()
        Walker.dialog = function() Game:Quit() end -- in the next frame
        expect(Frames.Run(3)).to_be(1)
        expect(Frames.Run(10)).to_be(0)
        expect(Walker.updates).to_be(1)
    end)
end)
