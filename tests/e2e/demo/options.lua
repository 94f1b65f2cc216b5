-- The demo's options dialog (F2) answered by the recording.

describe("dialogs that wait for input", function()
    it("the options dialog (F2) takes its clicks from the recording", function()
        local before = Game.Options.EnableAdditiveBlending
        -- F2 in frame 1 opens the demo's Popup; its steps tick "Additive blending" and press OK.
        expect(Replay.Run("options.rec")).to_be(4)
        expect(Game.Options.EnableAdditiveBlending).to_be(not before)
    end)
end)
