-- The demo's options dialog (F2) in a recording without its steps.

describe("dialogs that wait for input", function()
    it("the options dialog (F2) in a recording without its steps fails naming the recording", function()
        expect(function() Replay.Run("f2.rec") end)
            .to_fail("f2%.rec has no more input for the dialog open in frame 2%.")
    end)
end)
