-- Alert answered by the recording.
local helpers = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "helpers.lua")
local yesNo, duringFrames = helpers.yesNo, helpers.duringFrames

describe("dialogs that wait for input", function()
    it("Alert answers with the button the recording clicks", function()
        local answer
        local open = function() answer = yesNo():Alert("Really?", "Yes", "No", Key.Y, Key.N) end
        expect(duringFrames(function()
            if open then open(); open = nil end
        end, function() return Replay.Run("alert.rec") end)).to_be(3)
        expect(answer).to_be(2)
    end)
end)
