-- Dialogs without a window: stepped ones run, modal ones answer from a recording or fail clearly.
local yesNo = dofile(Game.AbsolutePath .. "Other/yes_no.lua")

describe("a dialog stepped once a frame", function()
    it("runs, into its buffer or the screen", function()
        local dialog = yesNo()
        for _ = 1, 3 do
            expect(dialog:Update()).to_be(true)
        end
        dialog.Buffer = Bitmap.Create(640, 480)
        expect(dialog:Update()).to_be(true)
        dialog:Redraw()
    end)
end)

describe("a dialog that waits for input", function()
    for _, call in ipairs({ "DoDialog", "Popup", "Alert" }) do
        it(call .. " fails with a clear error when nothing answers it", function()
            local dialog = yesNo()
            expect(function()
                if call == "Alert" then return dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N) end
                return dialog[call](dialog)
            end).to_fail("can't run without a window")
        end)
    end
    it("is answered by the dialog steps of a replay", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:Popup() end
        expect(Replay.Run("dialog.rec")).to_be(3)
        expect(Walker.answer).to_be(2)
    end)
end)
