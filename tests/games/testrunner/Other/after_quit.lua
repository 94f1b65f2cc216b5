-- Run after a file whose game quit: each file has a game of its own, running.
describe("a file after one whose game quit", function()
    it("runs its frames", function()
        expect(Frames.Run(3)).to_be(3)
        expect(Walker.updates).to_be(3)
    end)
end)
