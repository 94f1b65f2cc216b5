-- A replay whose dialog steps run out while a dialog waits for input.
local yesNo = dofile(Game.AbsolutePath .. "Other/yes_no.lua")

describe("a dialog that waits for input", function()
    it("stops the replay with an error when the steps run out", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:DoDialog() end
        expect(function() Replay.Run("walk.rec") end).to_fail("has no more input for the dialog open in frame 1")
    end)
end)
