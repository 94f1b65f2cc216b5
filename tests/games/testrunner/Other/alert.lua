-- An alert box answered by the dialog steps of a replay (a replay has a file of its own).
local yesNo = dofile(Game.AbsolutePath .. "Other/yes_no.lua")

describe("an alert without a window", function()
    it("is answered by the dialog steps of a replay", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N) end
        expect(Replay.Run("alert.rec")).to_be(3)
        expect(Walker.answer).to_be(2)
    end)
end)
